#!/bin/sh
# Runs a window test with an X display: a private virtual one (Xvfb, Mesa's
# software OpenGL) when xvfb-run is installed, else the current display.
# Without either the test is skipped (exit 77) with a line saying why.
if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$@"
fi
if [ -n "$DISPLAY" ]; then
  exec "$@"
fi
echo "window tests skipped: no X server can be had (install xvfb, or run them with DISPLAY set)"
exit 77
