#!/usr/bin/env bash
# The private desktop's X11 tray host: trayer at the bottom right of the screen.
# with-desktop.sh starts it, and so does a test whose desktop starts without one.
exec trayer --edge bottom --align right --widthtype pixel --width 240 --height 24 \
  --SetDockType true "$@"
