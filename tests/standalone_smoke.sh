#!/usr/bin/env bash
# Starts the standalone program headless with no audio device, checks that it keeps running, ends it.
set -u
[[ -n "${DISPLAY:-}" ]] || exec xvfb-run -a "$0" "$@"

program="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME="$home" "$program" >"$home/out.log" 2>&1 &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
  echo "standalone program exited early:"; cat "$home/out.log"; exit 1
fi
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null
echo "standalone program ran for 4 s"
