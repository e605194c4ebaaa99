#!/bin/sh
# Installs what building and testing urno needs on Debian 12, if missing.
set -eu
. "$(dirname "$0")/need.sh"
# shellcheck disable=SC2086
need build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev \
  fonts-dotgothic16 libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev googletest libgtest-dev \
  libgmock-dev libbenchmark-dev liblitehtml-dev libgumbo-dev libsdl2-image-dev strace clang
# The transfer service: PostgreSQL's client library and server (its test
# starts a private cluster), libsodium's password hash, python3 for its tests.
need libpq-dev postgresql libsodium-dev python3
# The desktop's notices (D-Bus) and their test's fake notification service.
need libdbus-1-dev dbus python3-dbus
# The fields test reads the classes through libclang; scripts/format.sh.
need python3-clang-14 clang-format-14
# The unfocused-window test plays two real windows on a virtual display.
need xvfb xdotool
