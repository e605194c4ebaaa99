#!/bin/sh
# The browser build.
#   scripts/web.sh build           installs what is missing, builds build/web/
#   scripts/web.sh serve [PORT]    serves build/web/ on 127.0.0.1 (default 8080)
#   scripts/web.sh scenarios       the scenario scripts under node, checked as natively
#   scripts/web.sh test            scenarios, the font check, then the browser test in chromium, firefox and webkit
#   scripts/web.sh screens         the browser test, saving docs/screens/web-*.png
#   scripts/web.sh bench           the page measured in chromium as a phone meets it (tests/web/bench.py)
# The library (art, layouts, scores) is made by the native tools: a native
# build is used where one exists (URNO_NATIVE_BUILD, default build/test), and
# made otherwise.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
out="$root/build/web"
test_out="$root/build/web-test"
obj="$root/build/web-obj"
native="${URNO_NATIVE_BUILD:-$root/build/test}"
# emscripten's optimiser needs Debian's acorn, wherever node came from.
export NODE_PATH=/usr/share/nodejs
# Debian's python, which has Debian's python3-websocket.
py=/usr/bin/python3
[ -x "$py" ] || py=python3

. scripts/need.sh

native_library() {
  if [ ! -f "$native/assets/library.bin" ] || [ ! -x "$native/tools/scenario_check/urno-scenario-check" ] ||
    [ ! -x "$native/tools/assetc/assetc" ] || [ ! -x "$native/app/urno" ] || [ ! -x "$native/tools/standin/urno-standin" ] ||
    [ ! -x "$native/tools/fontmetrics/urno-font-metrics" ] || [ ! -x "$native/tests/web/urno-drawable-texts" ]; then
    scripts/setup.sh
    cmake --preset test >/dev/null
    cmake --build --preset test -j "${JOBS:-4}" --target urno_assets urno urno-save urno-scenario-check assetc urno-text-layouts urno-standin urno-font-metrics urno-drawable-texts
  fi
  # The transfer service, for the page's データ引き継ぎ test.
  [ -x "$native/tools/transfer/urno-transfer" ] || cmake --build --preset test -j "${JOBS:-4}" --target urno-transfer urno-save
}

# binaryen's wasm-opt from the npm registry, into the build folder's own
# node_modules (Debian's binaryen is too old for --translate-to-exnref).
npm_tools() {
  [ -x "$root/build/npm/node_modules/.bin/wasm-opt" ] && return 0
  # npm comes with Node.js where that is not Debian's own (nodesource's
  # package bundles it, and Debian's npm would conflict with it).
  command -v npm >/dev/null 2>&1 || need npm
  mkdir -p "$root/build/npm"
  npm install --prefix "$root/build/npm" --no-audit --no-fund --registry=https://registry.npmjs.org/ binaryen@132 ||
    { echo "web.sh: npm install binaryen failed" >&2; exit 1; }
}

# What a page's folder gets once its files are in: the module in the
# standard exception form beside the legacy one, the sizes its progress bar
# counts against, the service worker's build id, and precompressed copies.
finish_page() {
  d="$1"
  # The module again in the standard exception form (try_table), for the
  # engines that take it; the page picks one (web/shell/urno-wasm-pick.js).
  # The features the module uses, named (-all would let binaryen write newer
  # encodings engines do not take yet).
  "$wasm_opt" --enable-exception-handling --enable-reference-types --enable-simd --enable-bulk-memory \
    --enable-bulk-memory-opt --enable-nontrapping-float-to-int --enable-sign-ext --enable-mutable-globals \
    --enable-multivalue --translate-to-exnref "$d/urno.wasm" -o "$d/urno-exnref.wasm" ||
    { echo "web.sh: wasm-opt --translate-to-exnref failed" >&2; exit 1; }
  # The sizes the page's progress bar counts against.
  sizes=""
  for f in urno.js urno.wasm urno-exnref.wasm urno.data DotGothic16-urno.woff2; do
    sizes="$sizes${sizes:+, }'$f': $(wc -c <"$d/$f")"
  done
  sed -i "s|^\(  var SIZES = \){.*}; // @BUILD_SIZES@|\1{$sizes};|" "$d/progress.js"
  grep -q "var SIZES = {'urno.js': [1-9]" "$d/progress.js" || { echo "web.sh: no sizes in progress.js" >&2; exit 1; }
  # A build id for the service worker: a new build replaces the old cache.
  build_id=$(cat "$d"/*.wasm "$d"/urno.data "$d"/*.js "$d"/*.woff2 "$d"/index.html | sha256sum | cut -c1-16)
  sed -i "s/@BUILD_ID@/$build_id/" "$d/sw.js"
  # Precompressed copies beside the big files, for servers that send them
  # by Accept-Encoding (scripts/web.sh serve does; see the README).
  for f in "$d"/urno.js "$d"/urno.wasm "$d"/urno-exnref.wasm "$d"/urno.data "$d"/urno-synth.js "$d"/urno-synth.wasm \
    "$d"/DotGothic16-urno.ttf; do
    gzip -9 -n -k -f "$f"
    "$py" -c 'import brotli, sys; d = open(sys.argv[1], "rb").read(); open(sys.argv[1] + ".br", "wb").write(brotli.compress(d, quality=11))' "$f"
  done
}

build() {
  need emscripten fonts-dotgothic16 python3 python3-fonttools python3-brotli
  native_library
  npm_tools
  wasm_opt="$root/build/npm/node_modules/.bin/wasm-opt"
  font=/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf
  # What the page preloads into its file system under /assets: the library
  # without its WAV files (the page renders the scores itself).
  pack="$obj/pack"
  rm -rf "$pack"
  mkdir -p "$pack/scores"
  cp "$native/assets/library.bin" "$native/assets/sounds.json" "$native/assets/urno-app.xml" "$pack/"
  cp assets/sound/*.score "$pack/scores/"
  cp assets/sound/*.inc "$pack/scores/" 2>/dev/null || true
  # The font's metrics as the desktop's font library gives them.
  "$native/tools/fontmetrics/urno-font-metrics" "$font" \
    >"$pack/font-metrics.txt" || { echo "web.sh: cannot read the font's metrics" >&2; exit 1; }
  # Called from `a || b` lists, where set -e is off: every step says when it fails.
  # Further arguments are the build's settings, as on the desktop: -DURNO_DOMAIN=app.example.com ...
  emcmake cmake -S web -B "$obj" -G Ninja -DCMAKE_BUILD_TYPE=Release -DURNO_WEB_PACK="$pack" "$@" >/dev/null ||
    { echo "web.sh: configuring the browser build failed" >&2; exit 1; }
  cmake --build "$obj" -j "${JOBS:-4}" || { echo "web.sh: the browser build failed" >&2; exit 1; }
  rm -rf "$out"
  mkdir -p "$out/node" "$out/icons"
  cp "$obj/page/urno.js" "$obj/page/urno.wasm" "$obj/page/urno.data" "$obj/page/urno-synth.js" \
    "$obj/page/urno-synth.wasm" "$out/"
  cp web/shell/* "$out/"
  # The font cut down to what the game can draw (the whole font is 4.4 MB).
  ASAN_OPTIONS=detect_leaks=0 URNO_ASSETS="$native/assets" "$native/tests/web/urno-drawable-texts" >"$obj/drawable.json" ||
    { echo "web.sh: cannot list the drawable texts" >&2; exit 1; }
  "$py" tools/fontsubset/fontsubset.py build "$font" "$out" "$obj/drawable.json" ||
    { echo "web.sh: the font subset failed" >&2; exit 1; }
  cp /usr/share/doc/fonts-dotgothic16/copyright "$out/DotGothic16-LICENSE.txt"
  # The app icon in the sizes phones ask for, drawn from its art.
  for s in 180 192 512; do
    "$native/tools/assetc/assetc" --src assets/art --src assets/app --export AppIcon --size "$s" \
      --png "$out/icons/urno-$s.png"
  done
  # The maskable one: the whole tile inside the circle the launchers keep.
  "$native/tools/assetc/assetc" --src assets/art --src assets/app --export AppIcon --size 48 --png "$obj/icon-48.png"
  "$py" web/maskable_icon.py "$obj/icon-48.png" "$out/icons/urno-maskable-512.png"
  # The privacy page of our own, where the tree has one, at the address the
  # game opens (http://WEB_HOST/app_p/privacy.html; the page's own host by default).
  mkdir -p "$out/app_p"
  for p in packaging/privacy.html packaging/privacy/index.html packaging/privacy/privacy.html; do
    if [ -f "$p" ]; then cp "$p" "$out/app_p/privacy.html"; break; fi
  done
  # The test page: the same page with the program that has the tests' hooks
  # (build/web-test; the shipped page carries none of them).
  rm -rf "$test_out"
  cp -r "$out" "$test_out"
  cp "$obj/page-test/urno.js" "$obj/page-test/urno.wasm" "$test_out/"
  for d in "$out" "$test_out"; do finish_page "$d"; done
  # The runner and the save tool under node, each behind a small launcher so
  # urno-scenario-check can start them as it starts the native ones.
  for p in urno urno-save; do
    cp "$obj/node/$p.js" "$obj/node/$p.wasm" "$out/node/"
    printf '#!/bin/sh\nexec node --no-experimental-fetch "$(dirname "$0")/%s.js" "$@"\n' "$p" > "$out/node/$p"
    chmod +x "$out/node/$p"
  done
  # Their library beside them, as the desktop's beside its program.
  mkdir -p "$out/node/assets"
  (cd "$native/assets" && tar cf - --exclude=CMakeFiles --exclude=cmake_install.cmake .) | tar xf - -C "$out/node/assets"
  echo "built $out ($(du -sh "$out" | cut -f1))"
}

# One scenario under node: SCRIPT COMMAND... plays it, counts it, and shows
# its log when it fails.
node_scenario() {
  what=$1
  shift
  if "$@" >"$obj/scenario.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED (node): $what"
    cat "$obj/scenario.log"
  fi
}

scenarios() {
  [ -x "$out/node/urno" ] && [ -f "$obj/node/urno-http-check.js" ] || build
  check="$native/tools/scenario_check/urno-scenario-check"
  passed=0 failed=0 skipped=0
  cd tests/scenarios
  for s in $(find . -name '*.txt' ! -name CMakeLists.txt | sort); do
    node_scenario "$s" "$check" "$out/node/urno" "$s"
  done
  cd "$root"
  # The ads scenarios, each against its own stand-in server, as ctest plays them natively.
  # Not hostile_footer: it is about the desktop's page renderer, which fails a
  # page past its layout budget; under node no page is laid out (in the page
  # the browser lays them out), so that footer loads.
  for s in tests/scenarios/ads/*.scenario; do
    case "$s" in */hostile_footer.scenario) skipped=$((skipped + 1)); continue ;; esac
    node_scenario "$s" sh tests/scenarios/ads/run-with-standin.sh "$native/tools/standin/urno-standin" "$check" \
      "$out/node/urno" "$s"
  done
  echo "web scenarios: $passed passed, $failed failed, $skipped skipped (desktop only)"
  # The runner's wire itself: answers, errors, limits, order, a cancel.
  work=$(mktemp -d)
  standin="$native/tools/standin/urno-standin"
  started=$(sh tools/standin/start.sh "$standin" "$work" 60 --status ad_ng_list=500 --cut get_reword --huge prof \
    --empty install --delay fotter=1500 --delay slow=3000)
  spid=${started% *} sport=${started#* }
  mkdir "$work/closed"
  closed=$(sh tools/standin/start.sh "$standin" "$work/closed" 60)
  kill "${closed% *}"
  node --no-experimental-fetch "$obj/node/urno-http-check.js" "127.0.0.1:$sport" "127.0.0.1:${closed#* }" ||
    failed=$((failed + 1))
  kill "$spid" 2>/dev/null || true
  rm -rf "$work"
  # The save store's two copies and its recovery, against the desktop's.
  ASAN_OPTIONS=detect_leaks=0 "$py" tests/web/store_check.py "$native/app/urno" "$out/node/urno" || failed=$((failed + 1))
  [ "$failed" -eq 0 ]
}

serve() {
  [ -f "$out/index.html" ] || build
  port="${1:-8080}"
  standin="$native/tools/standin/urno-standin"
  if [ -x "$standin" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT INT TERM
    started=$(sh tools/standin/start.sh "$standin" "$work" 86400)
    spid=${started% *} sport=${started#* }
    trap 'kill $spid 2>/dev/null; rm -rf "$work"' EXIT INT TERM
    echo "serving $out with the stand-in ad server on"
    echo "  http://127.0.0.1:$port/?setting=domain=127.0.0.1:$port&setting=push_domain=127.0.0.1:$port"
    "$py" tests/web/serve.py "$out" "$port" --standin "127.0.0.1:$sport" >/dev/null
  else
    echo "serving $out on http://127.0.0.1:$port/"
    exec "$py" tests/web/serve.py "$out" "$port" >/dev/null
  fi
}

# Every text the game can draw against the page's font subset: a character
# it lacks would be an empty box in the page.
font_check() {
  [ -f "$out/DotGothic16-urno.woff2" ] || build
  ASAN_OPTIONS=detect_leaks=0 URNO_ASSETS="$native/assets" "$native/tests/web/urno-drawable-texts" >"$obj/drawable.json"
  for f in "$out/DotGothic16-urno.woff2" "$out/DotGothic16-urno.ttf"; do
    "$py" tools/fontsubset/fontsubset.py check "$f" "$obj/drawable.json" \
      /usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf || return 1
  done
}

browser_test() {
  [ -f "$out/index.html" ] || build
  need chromium python3-websocket || true
  if ! command -v chromium >/dev/null 2>&1 || ! "$py" -c 'import websocket' 2>/dev/null; then
    echo "web browser test SKIPPED: chromium or python3-websocket could not be installed"
    return 0
  fi
  text=""
  [ ! -x "$native/tests/web/urno-text-layouts" ] || text="--native-text $native/tests/web/urno-text-layouts"
  [ ! -x "$native/tools/standin/urno-standin" ] || text="$text --standin $native/tools/standin/urno-standin"
  # shellcheck disable=SC2086
  URNO_ASSETS="$native/assets" "$py" tests/web/browser_test.py "$test_out" $text "$@" || return 1
  # The page around the game: two tabs, storage under the game, the phone's
  # shape (chromium's DevTools only: once, not again for the other engines).
  case " $* " in *" --engine "*) return 0 ;; esac
  "$py" tests/web/phone_test.py "$out" "$@" || return 1
  # データ引き継ぎ: a code issued by the desktop's urno-save, claimed in the page.
  ASAN_OPTIONS=detect_leaks=0 "$py" tests/web/transfer_test.py "$test_out" "$native" "$@" || return 1
  # 「まえのデータにもどす」 in the page: two imports through its save menu, then the undo.
  URNO_ASSETS="$native/assets" "$py" tests/web/undo_page.py "$test_out" docs/screens || return 1
  # Hold to tap, the screen reader's live region, a notice (chromium only).
  case " $* " in *" --screens "*) return 0 ;; esac
  "$py" tests/web/comfort_test.py "$test_out"
}

# The same play in Firefox (its own WebDriver BiDi, on a virtual display).
browser_test_firefox() {
  need firefox-esr xvfb || true
  if ! command -v firefox-esr >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
    echo "web browser test (firefox) SKIPPED: firefox-esr or xvfb could not be installed"
    return 0
  fi
  browser_test --engine firefox "$@"
}

# And in WebKitGTK's MiniBrowser, through WebKitWebDriver (webkit2gtk-driver).
browser_test_webkit() {
  need webkit2gtk-driver xvfb || true
  if ! command -v WebKitWebDriver >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
    echo "web browser test (webkit) SKIPPED: webkit2gtk-driver or xvfb could not be installed"
    return 0
  fi
  browser_test --engine webkit "$@"
}

cmd="${1:-build}"
[ $# -gt 0 ] && shift
case "$cmd" in
  build) build "$@" ;;
  serve) serve "$@" ;;
  scenarios) scenarios ;;
  # Always built first (ninja redoes only what changed), so a test never
  # runs an older build than the sources.
  test) build && scenarios && font_check && browser_test "$@" && browser_test_firefox "$@" &&
    browser_test_webkit "$@" ;;
  fontcheck) font_check ;;
  browser) browser_test "$@" ;;
  screens) browser_test --screens "$root/docs/screens" ;;
  bench)
    [ -f "$out/index.html" ] || build
    need chromium python3-websocket
    # The native side from the optimised build (the test build's sanitizers
    # would make it look slow).
    fb="$root/build/release/tests/web/urno-frame-bench"
    if [ ! -x "$fb" ]; then
      cmake --preset release >/dev/null
      cmake --build --preset release -j "${JOBS:-4}" --target urno-frame-bench
    fi
    "$py" tests/web/bench.py "$out" --test-page "$test_out" --native-bench "$fb" ;;
  *) echo "usage: scripts/web.sh build | serve [PORT] | scenarios | test | bench" >&2; exit 2 ;;
esac
