#!/usr/bin/env bash
# Runs one integration test program inside a desktop of its own: a private Xvfb display, a
# private D-Bus session bus, a window manager (openbox) and an X11 tray host (trayer), with
# private XDG directories. ctest starts every integration test through this script, so
# the tests can run in parallel without seeing each other. With BREVLOK_DESKTOP_NO_TRAY_HOST=1
# the desktop has no tray host; a test starts one itself with tray-host.sh when it wants.
set -euo pipefail

# Listing the tests needs no desktop.
for arg in "$@"; do
  if [[ $arg == --gtest_list_tests ]]; then
    QT_QPA_PLATFORM=offscreen exec "$@"
  fi
done

if [[ ${BREVLOK_DESKTOP_INNER:-} != 1 ]]; then
  work=$(mktemp -d)
  chmod 700 "$work"
  xvfb_pid=
  cleanup() {
    if [[ -n $xvfb_pid ]]; then
      kill "$xvfb_pid" 2>/dev/null || true
      wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
  }
  trap cleanup EXIT

  # -displayfd picks a free display number and reports it once the server is ready.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    [[ -s $work/display ]] && break
    sleep 0.05
  done
  if [[ ! -s $work/display ]]; then
    echo "with-desktop: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$(tr -d '\n' <"$work/display")"
  mkdir -m 700 "$work/runtime" "$work/home"
  export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
  export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  export XDG_CACHE_HOME="$work/home/.cache"
  export QT_QPA_PLATFORM=xcb BREVLOK_DESKTOP_INNER=1
  # dbus-run-session ends the bus when the command ends. It complains, harmlessly, when it
  # may not raise its file limit. The bus's own configuration names no service folders, so
  # that nothing installed on this machine (a notification daemon, a portal) is started.
  status=0
  dbus-run-session --config-file="$(dirname "$(readlink -f "$0")")/session-bus.conf" \
    -- "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2) || status=$?
  exit "$status"
fi

# Inside the session bus: the window manager and the tray host, then the test.
openbox --sm-disable >/dev/null 2>&1 &
helpers=($!)
if [[ ${BREVLOK_DESKTOP_NO_TRAY_HOST:-} != 1 ]]; then
  "$(dirname "$0")/tray-host.sh" >/dev/null 2>&1 &
  helpers+=($!)
fi
stop_helpers() {
  kill "${helpers[@]}" 2>/dev/null || true
  wait "${helpers[@]}" 2>/dev/null || true
}
trap stop_helpers EXIT

# The window manager announces itself on the root window once it manages windows.
for _ in $(seq 1 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

status=0
"$@" || status=$?
exit "$status"
