#!/usr/bin/env bash
# Inside a virtual X server: start the desktop window, wait until the screen shows more than a
# plain surface, save that screenshot, then end the program as a desktop session would.
set -u
bin=$1 shot=$2
"$bin" &
pid=$!
colours=0
for _ in $(seq 1 60); do
  sleep 1
  import -window root "$shot" 2>/dev/null || continue
  colours=$(convert "$shot" -format '%k' info: 2>/dev/null || echo 0)
  [ "$colours" -gt 100 ] && break
done
echo "colours $colours"
kill -TERM "$pid"
wait "$pid"
echo "exit $?"
