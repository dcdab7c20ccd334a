#!/usr/bin/env bash
# Inside a virtual X server: start the desktop window, take screenshots as fast as they come
# until the screen shows more than a plain surface, save the last one, then end the program as
# a desktop session would. Prints the brightest screen seen on the way (mean, 0 to 1) and the
# number of colours of the last one.
set -u
bin=$1 shot=$2
"$bin" &
pid=$!
colours=0
brightest=0
for _ in $(seq 1 600); do
  sleep 0.05
  import -window root "$shot" 2>/dev/null || continue
  read -r colours mean < <(convert "$shot" -crop 1400x900+0+0 -format '%k %[fx:mean]' info: 2>/dev/null || echo "0 0")
  brightest=$(awk -v a="$brightest" -v b="$mean" 'BEGIN { print (b > a ? b : a) }')
  [ "$colours" -gt 100 ] && break
done
echo "brightest $brightest"
echo "colours $colours"
kill -TERM "$pid"
wait "$pid"
echo "exit $?"
