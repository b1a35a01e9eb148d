#!/usr/bin/env bash
# The layer check on small trees: an upward include fails it in each form the compiler takes
# (from the root, beside the file, in angle brackets); downward and same-folder includes pass.
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
expect() {  # expect <pass|fail> <include line>
  rm -rf "$work/t" && mkdir -p "$work/t/boardlink/store" "$work/t/boardlink/motion"
  echo '#pragma once' > "$work/t/boardlink/motion/MotionControl.h"
  echo '#pragma once' > "$work/t/boardlink/store/Helper.h"
  printf '#pragma once\n%s\n' "$2" > "$work/t/boardlink/store/StepFactor.h"
  if "$check" "$work/t" > "$work/out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$1" ]; then echo "expected $1, got $got: $2"; cat "$work/out"; status=1; fi
}
expect fail '#include "boardlink/motion/MotionControl.h"'
expect fail '#include "../motion/MotionControl.h"'
expect fail '#include <boardlink/motion/MotionControl.h>'
expect pass '#include "Helper.h"'
expect pass '#include "../store/Helper.h"'
expect pass '#include <vector>'
# Beside the file first: a same-folder header named like a folder above is not that folder's.
mkdir -p "$work/t2/boardlink/store/boardlink/motion" "$work/t2/boardlink/motion"
echo '#pragma once' > "$work/t2/boardlink/store/boardlink/motion/MotionControl.h"
printf '#include "boardlink/motion/MotionControl.h"\n' > "$work/t2/boardlink/store/A.h"
if ! "$check" "$work/t2" > "$work/out" 2>&1; then echo "a header beside the file was taken for the root's"; cat "$work/out"; status=1; fi
exit $status
