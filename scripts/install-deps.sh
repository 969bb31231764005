#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, skipping
# what is already there. Safe to run again; needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config make
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qcoro-qt6-dev nlohmann-json3-dev
  libxcb1-dev libxcb-keysyms1-dev libgl-dev
  fonts-material-design-icons-iconfont at-spi2-core
  googletest libgtest-dev libgmock-dev
  clang-14 libclang-rt-14-dev llvm-14 clang-format
  xvfb xauth dbus dbus-x11 trayer xdotool imagemagick openbox x11-utils x11-xkb-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# Another package manager at work (unattended upgrades on a fresh machine, say) holds
# apt's locks for a while: wait for it, up to this many seconds, instead of failing.
lock_wait_seconds=${APT_LOCK_WAIT_SECONDS:-600}
deadline=$((SECONDS + lock_wait_seconds))
said_waiting=""

# Runs apt-get, again every 5 s while another package manager holds the lock it needs (the
# package lists' for an update, dpkg's for an install), and says once that it waits. apt
# runs in the C locale, as its messages are read here and it translates them.
apt_get() {
  local errors
  errors=$(mktemp)
  until "${sudo_cmd[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors"; do
    if ! grep -q "Could not get lock" "$errors" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      exit 1
    fi
    if [ -z "$said_waiting" ]; then
      echo "Waiting for another package manager to finish..."
      said_waiting=yes
    fi
    sleep 5
  done
  cat "$errors" >&2
  rm -f "$errors"
}

apt_get update -qq
apt_get install -y -qq "${missing[@]}"
