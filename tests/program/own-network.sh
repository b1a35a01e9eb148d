#!/usr/bin/env bash
# Runs a command in a network namespace of its own, with /sys mounted again so that it shows that
# namespace's adapters: program starts running side by side then each see only the adapters of
# their own boards (the program searches every adapter for a silent board), and whatever is left
# of a killed run goes with the namespace. Where no namespace can be made (not root), the command
# runs as it is.
#   own-network.sh COMMAND [ARGS...]
set -uo pipefail
if [ "${ZORVIK_OWN_NETWORK:-}" != 1 ] &&
  unshare --net --mount --propagation private true 2>/dev/null; then
  exec env ZORVIK_OWN_NETWORK=1 unshare --net --mount --propagation private -- \
    sh -c 'mount -t sysfs sysfs /sys && ip link set lo up && exec "$@"' own-network "$@"
fi
exec "$@"
