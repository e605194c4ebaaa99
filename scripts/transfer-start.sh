#!/bin/sh
# Starts the transfer service in the background on a free port of 127.0.0.1,
# with its SQLite file in WORKDIR, and waits until it listens:
#   transfer-start.sh URNO_TRANSFER WORKDIR [FLAG...]
# Prints "PID PORT" on one line; the caller stops it with kill PID. WORKDIR,
# which the caller makes and removes, receives the port file, the database
# and the log. Flags go to urno-transfer (--clock-file F, --rate-limit N, ...).
set -eu
server=$1 work=$2
shift 2
"$server" --sqlite "$work/transfers.sqlite" --port 0 --port-file "$work/port" --log "$work/transfer.log" "$@" \
  >/dev/null 2>&1 &
pid=$!
i=0
while [ ! -s "$work/port" ] && [ $i -lt 200 ]; do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
  i=$((i + 1))
done
if [ ! -s "$work/port" ]; then
  kill "$pid" 2>/dev/null || true
  echo "transfer-start.sh: urno-transfer did not start" >&2
  exit 1
fi
echo "$pid $(cat "$work/port")"
