#!/bin/sh
# Draws docs/screens/notice.png: the desktop's fever notice as a player sees
# it, shown by a real notification service. A virtual display of its own
# (Xvfb), a session bus of its own (dbus-run-session), Debian's
# notification-daemon on them, and the game's own `urno --notice fever`
# (what the desktop's timer runs) raising it; the display is then read
# back and cut to the notice.
#
#   scripts/notice-picture.sh [OUT.png]
#
# URNO names the game (build/release/app/urno by default). scripts/screens.sh
# runs it only where its tools are there (`scripts/notice-picture.sh --can`).
set -eu
cd "$(dirname "$0")/.."
tools="Xvfb dbus-run-session dbus-send xdotool import convert"
daemon=/usr/lib/notification-daemon/notification-daemon
if [ "${1:-}" = "--can" ]; then
  for t in $tools; do command -v "$t" >/dev/null || exit 1; done
  [ -x "$daemon" ] && fc-list | grep -q DotGothic16
  exit
fi
if [ -z "${NOTICE_PICTURE_INNER:-}" ]; then
  . scripts/need.sh
  need xvfb dbus-daemon dbus-bin xdotool imagemagick fontconfig notification-daemon fonts-dotgothic16
  urno="${URNO:-build/release/app/urno}"
  [ -x "$urno" ] || { echo "notice-picture.sh: $urno is missing; build it first" >&2; exit 1; }
  out="${1:-docs/screens/notice.png}"
  tmp=$(mktemp -d)
  xvfb=""
  trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT INT TERM
  # A small screen of its own: the notice comes at its top right corner.
  Xvfb -displayfd 3 -screen 0 560x200x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null & xvfb=$!
  while [ ! -s "$tmp/display" ]; do
    kill -0 "$xvfb" 2>/dev/null || { echo "notice-picture.sh: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
  done
  # The service's text in the game's own font, and nothing of the machine's
  # own desktop settings.
  # DotGothic16 is drawn on a 16 pixel grid: 12 points at the display's 96 dpi.
  mkdir -p "$tmp/config/gtk-3.0"
  printf '[Settings]\ngtk-font-name=DotGothic16 12\ngtk-theme-name=Adwaita\n' >"$tmp/config/gtk-3.0/settings.ini"
  # The game's icon where an installed game puts it (the build's copy).
  icon="$(dirname "$urno")/../assets/app/urno-48.png"
  if [ -e "$icon" ]; then
    mkdir -p "$tmp/share/icons/hicolor/48x48/apps"
    cp "$icon" "$tmp/share/icons/hicolor/48x48/apps/urno.png"
  fi
  DISPLAY=":$(cat "$tmp/display")" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/share" HOME="$tmp" \
    XDG_DATA_DIRS="$tmp/share:/usr/local/share:/usr/share" NOTICE_PICTURE_INNER="$tmp" \
    URNO="$(realpath "$urno")" OUT="$(realpath -m "$out")" GTK_A11Y=none NO_AT_BRIDGE=1 \
    dbus-run-session -- sh "$0"
  exit
fi

# On the private bus: the service, then the notice.
tmp=$NOTICE_PICTURE_INNER
"$daemon" >/dev/null 2>&1 & service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
  string:org.freedesktop.Notifications 2>/dev/null | grep -q "boolean true"; do
  i=$((i + 1))
  [ $i -lt 200 ] || { echo "notice-picture.sh: the notification service did not start" >&2; exit 1; }
  sleep 0.05
done
# The timer's own command (no session for timers here: the notice is shown).
"$URNO" --notice fever || { echo "notice-picture.sh: urno --notice fever failed" >&2; exit 1; }
# Until the notice's window is on screen and drawn.
i=0
until win=$(xdotool search --onlyvisible --name . 2>/dev/null | head -n 1) && [ -n "$win" ]; do
  i=$((i + 1))
  [ $i -lt 200 ] || { echo "notice-picture.sh: no notice on screen" >&2; exit 1; }
  sleep 0.05
done
# Read back until two readings half a second apart agree: drawn, and done
# fading in. No dates or tool names in the file, so the picture only
# changes with the notice.
i=0
: >"$tmp/before.png"
while :; do
  sleep 0.5
  import -display "$DISPLAY" -window "$win" "$tmp/raw.png"
  convert "$tmp/raw.png" -strip -define png:exclude-chunks=date,time "$tmp/now.png"
  cmp -s "$tmp/now.png" "$tmp/before.png" && break
  mv "$tmp/now.png" "$tmp/before.png"
  i=$((i + 1))
  [ $i -lt 40 ] || { echo "notice-picture.sh: the notice never settled" >&2; exit 1; }
done
mv "$tmp/now.png" "$OUT"
echo "$OUT"
