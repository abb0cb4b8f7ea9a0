#!/usr/bin/env bash
# kendi_agi.sh PROGRAM [ARGS...]: runs the program in a network namespace of its own with
# only the loopback interface up, where the machine allows it (unshare -n needs the right
# to make one), so that its fixed ports are free whatever else runs on the machine; runs
# it as it is elsewhere.
if unshare -n ip link set lo up 2>/dev/null; then
  exec unshare -n bash -c 'ip link set lo up && exec "$@"' kendi_agi "$@"
fi
exec "$@"
