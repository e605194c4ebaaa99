#!/bin/sh
# Installs what building and testing urno needs on Debian 12, if missing.
set -eu
pkgs="build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev \
  fonts-dotgothic16 libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev googletest libgtest-dev \
  libgmock-dev libbenchmark-dev liblitehtml-dev libgumbo-dev libsdl2-image-dev"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
fi
