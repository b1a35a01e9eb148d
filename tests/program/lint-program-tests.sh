#!/usr/bin/env bash
# The program tests drive the program as it is built: this fails when a file of theirs installs a
# seam, a service or a test skin, answers a request, builds the program with test options, or
# includes a header of the program's insides (only the program itself, the exit hook, the
# program-folder override, Qt and the test tools may be used).
#   lint-program-tests.sh FOLDER      check every file in FOLDER (but this script)
#   lint-program-tests.sh --self-test each forbidden use, written to a file, is caught
set -uo pipefail
self="$(basename "$0")"

forbidden=(
  'Set[A-Za-z]*Seams?\b' '\bSeams\(\)' 'Set[A-Za-z]*Service\b' 'SetFilePromptService'
  'setupLinks' 'settleWaits' 'mainWindowShown' 'WindowedProgram::Options' 'ApplicationStartup::Options'
  'test_main\.xml' 'ScriptedPrompts' 'AnswerMessageBox' 'AddRequestTable' 'RequestTable'
  'SetDialogHost' 'SetShellPrompts' 'SetAdapterSource' 'SetLinkSpeedSource' 'InMemoryBoards' 'MemoryPort'
  'SetClock\b' 'FakeClock' '\bSendMessage\(' '\bPostMessage\(' 'MainWindowWidget' '\.Window\(\)' '->Window\(\)'
)
# The UI loop only so the exit hook can end a closed program's loop (its process would end there)
# and the program can be started again in the same process.
allowed_includes='^(app/WindowedProgram\.h|platform/os/ProcessExit\.h|platform/os/Paths\.h|platform/ui/UiLoop\.h|tests/common/SpawnProgram\.h|tests/BuildPaths\.h)$'

lint_folder() {
  local folder="$1" bad=0 file pattern
  for file in "$folder"/*; do
    [ -f "$file" ] || continue
    [ "$(basename "$file")" = "$self" ] && continue
    for pattern in "${forbidden[@]}"; do
      if grep -nE -e "$pattern" "$file" >/dev/null; then
        grep -nE -e "$pattern" "$file" | sed "s|^|$file:|;s|\$|   <- not in a program test: $pattern|"
        bad=1
      fi
    done
    # Project headers other than the allowed ones ("name.h" of the folder itself is fine).
    while IFS= read -r inc; do
      [[ "$inc" == */* ]] || continue
      [[ "$inc" =~ $allowed_includes ]] && continue
      echo "$file: includes \"$inc\"   <- the program's insides are not for program tests"
      bad=1
    done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' "$file")
  done
  return "$bad"
}

if [ "${1:-}" = "--self-test" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  fail=0
  samples=('SetPanelSeams(x);' 'Seams().openPopupMenu = f;' 'SetFilePromptService(&s);' 'options.setupLinks = f;'
    'LoadSkin("resources/skin/test_main.xml");' 'ScriptedPrompts answers;' 'dialog.AddRequestTable(t);'
    'loop.SendMessage(h, 1186);' 'program.Window()->Links();' '#include "mainwindow/CQuenlo.h"'
    'SetHistoryService(&h);' 'WindowedProgram::Options o;')
  for sample in "${samples[@]}"; do
    rm -f "$work"/*
    printf '%s\n' "$sample" > "$work/case.cpp"
    if lint_folder "$work" >/dev/null; then echo "not caught: $sample"; fail=1; fi
  done
  printf '#include "app/WindowedProgram.h"\n#include "UiDriver.h"\nClick(MainControl("Toolbar_Pause"));\n' > "$work/case.cpp"
  lint_folder "$work" || { echo "a clean file was refused"; fail=1; }
  [ "$fail" = 0 ] && echo "every forbidden use is caught"
  exit "$fail"
fi
lint_folder "${1:?folder}" && echo "program tests: clean"
