#!/bin/sh
# Speed and memory targets live here, never in the tests.
#
#   scripts/bench.sh                 the optimised build and every benchmark
#   scripts/bench.sh window [SECS]   the game's window against an empty SDL2
#                                    loop, side by side under Xvfb
#
# `window` plays three cases (a late-game save at rest on the game screen,
# the opening story of a fresh save, a fever time), each under SDL's OpenGL
# renderer (Mesa's llvmpipe on Xvfb) and its software renderer, and prints
# the CPU of one core, the resident and peak memory and the time to the
# first drawn frame of each program, and the game's as ratios to the empty
# loop. Pointer clicks come from xdotool. SECS (default 10) is the length of
# each measurement. Needs: xvfb, xdotool (installed when missing).
# URNO_WINDOW_PRESENT=gpu|surface forces the game's way of showing frames
# (the script uses it for its opengl/gpu rows); URNO_BENCH=1 makes both
# programs report their first frame and the game its per-frame costs.
set -eu
cd "$(dirname "$0")/.."

. scripts/need.sh

if [ "${1:-}" != window ]; then
  scripts/setup.sh
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)"
  for b in build/release/bench/*/urno_bench_* build/release/bench/*/*_bench; do
    [ -x "$b" ] || continue
    echo "== $b"
    "$b" --benchmark_min_time=0.2
  done
  exit 0
fi

secs="${2:-10}"
scripts/setup.sh
need xvfb xdotool libgl1-mesa-dri
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target urno urno-save urno_empty_loop >/dev/null
urno=build/release/app/urno
empty=build/release/bench/window/urno_empty_loop

tmp=$(mktemp -d)
xpid=""
pids=""
cleanup() {
  for p in $pids $xpid; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

# A screen with room for both windows side by side, the 750 x 1334 phone at
# scale 1: overlapping windows would each draw less.
mkfifo "$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 1600x1500x24 -nolisten tcp 3>"$tmp/displayfd" >/dev/null 2>&1 &
xpid=$!
read -r dno <"$tmp/displayfd"
export DISPLAY=":$dno"
export SDL_AUDIODRIVER=dummy URNO_BENCH=1
unset SDL_VIDEODRIVER

nowms() { date +%s%3N; }
# utime + stime of a process, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
memkb() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)

# The window of a process, once it is mapped.
window_of() {
  for _ in $(seq 100); do
    w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# A click at a point of the emulated 750 x 1334 screen (the window shows it at scale 1).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
first_frame() {
  for _ in $(seq 200); do
    f=$(awk '$1 == "first-frame" {print $2; exit}' "$1" 2>/dev/null || true)
    [ -n "$f" ] && { echo "$f"; return 0; }
    sleep 0.05
  done
  echo 0
}

# The stage points (640 x 960, shown at 1.171875 with 104.5 pixels above)
# of the buttons the cases press, in device pixels.
SKIP="627 142"
START="375 1140"
FEVER="375 283"
STORY="375 700"

printf '%-14s %-8s %-7s %8s %8s %8s %8s %8s %10s\n' driver case program "cpu%" "rss MB" "peak MB" "first ms" "x cpu" "x rss/peak"
# Each SDL driver as the game chooses to use it, and under OpenGL also the
# way the game would use a real GPU (every frame one texture upload and
# draw), forced, to show what llvmpipe makes of it.
for config in opengl:auto opengl:gpu software:auto; do
  driver=${config%%:*}
  way=${config#*:}
  export SDL_RENDER_DRIVER=$driver
  if [ "$way" = auto ]; then unset URNO_WINDOW_PRESENT; else export URNO_WINDOW_PRESENT=$way; fi
  for case in rest opening fever; do
    data="$tmp/data-$case-$driver"
    mkdir -p "$data"
    [ "$case" != opening ] && "$(dirname "$urno")/urno-save" import urno docs/screens/game-boss.save.json --data "$data" >/dev/null 2>&1
    t0=$(nowms)
    "$empty" 750 1334 2>"$tmp/empty.err" &
    epid=$!
    t1=$(nowms)
    "$urno" --data "$data" --setting domain=127.0.0.1:9 --setting push_domain=127.0.0.1:9 2>"$tmp/urno.err" &
    upid=$!
    pids="$epid $upid"
    win=$(window_of "$upid")
    ewin=$(window_of "$epid")
    xdotool windowmove "$ewin" 0 0 windowmove "$win" 800 0 windowsize "$win" 750 1334
    # Without a window manager the focus follows the pointer: keep it on the game.
    xdotool mousemove --window "$win" 10 10 windowfocus "$win"
    ef=$(first_frame "$tmp/empty.err")
    uf=$(first_frame "$tmp/urno.err")
    sleep 2
    case $case in
      rest)
        click "$win" $SKIP; sleep 0.5; click "$win" $START; sleep 4 ;;
      fever)
        click "$win" $SKIP; sleep 0.5; click "$win" $START; sleep 4
        click "$win" $FEVER; sleep 4 ;; # the party marches in
      opening) ;;
    esac
    e0=$(ticks "$epid"); u0=$(ticks "$upid"); s0=$(nowms)
    if [ "$case" = opening ]; then
      # Tap through the story as a reader would, a page a second.
      n=0
      while [ "$n" -lt "$secs" ]; do sleep 1; click "$win" $STORY; n=$((n + 1)); done
    else
      sleep "$secs"
    fi
    e1=$(ticks "$epid"); u1=$(ticks "$upid"); s1=$(nowms)
    erss=$(memkb "$epid" VmRSS); urss=$(memkb "$upid" VmRSS)
    epk=$(memkb "$epid" VmHWM); upk=$(memkb "$upid" VmHWM)
    kill "$epid" "$upid" 2>/dev/null || true
    wait "$epid" "$upid" 2>/dev/null || true
    pids=""
    awk -v d="$driver/$way" -v c="$case" -v hz="$hz" -v ms=$((s1 - s0)) \
        -v e="$((e1 - e0))" -v u="$((u1 - u0))" -v er="$erss" -v ur="$urss" -v ep="$epk" -v up="$upk" \
        -v ef="$((ef - t0))" -v uf="$((uf - t1))" 'BEGIN {
      ec = 100 * e / hz / (ms / 1000); uc = 100 * u / hz / (ms / 1000)
      printf "%-14s %-8s %-7s %8.1f %8.1f %8.1f %8d\n", d, c, "empty", ec, er / 1024, ep / 1024, ef
      printf "%-14s %-8s %-7s %8.1f %8.1f %8.1f %8d %8.2f %5.2f/%.2f  first x%.2f\n", d, c, "urno", uc, ur / 1024, up / 1024, uf,
        (ec > 0 ? uc / ec : 0), ur / er, up / ep, (ef > 0 ? uf / ef : 0)
    }'
    grep -v '^first-frame' "$tmp/urno.err" | grep "^per-frame\|^one-by-one" | sed "s/^/          /" || true
  done
done
