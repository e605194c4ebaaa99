#!/usr/bin/env python3
"""Claims per second of urno-transfer on this machine, on SQLite and on
PostgreSQL (a private cluster, fsync on), and the 50-claim race:

    transfer_bench.py URNO_TRANSFER URNO_SAVE REPO [CLAIMS] [CLIENTS] [WORKERS]

Issues CLAIMS transfers (default 200), then claims them all, CLIENTS at a
time (default 16), each from an address of its own, against a server with
WORKERS workers (default 4). A claim is dominated by the password hash
(crypto_pwhash at libsodium's interactive cost), so the figure follows the
workers and the cores more than the storage.
"""
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import transfer_test as t  # noqa: E402


def bench(engine, storage, work, save, claims, clients, workers):
    srv = t.Server(work, storage, "--rate-limit", "0", "--workers", str(workers))
    try:
        began = time.time()
        codes = []
        lock = threading.Lock()

        def issuer(k):
            for _ in range(k):
                code = srv.issue(save)["code"]
                with lock:
                    codes.append(code)

        share = [claims // clients + (1 if i < claims % clients else 0) for i in range(clients)]
        threads = [threading.Thread(target=issuer, args=(k,)) for k in share]
        for th in threads:
            th.start()
        for th in threads:
            th.join()
        issued = time.time() - began
        statuses = []

        def claimer(i, mine):
            for code in mine:
                s = srv.claim(code, source=f"127.0.1.{i + 1}")[0]
                with lock:
                    statuses.append(s)

        chunks = [codes[i::clients] for i in range(clients)]
        threads = [threading.Thread(target=claimer, args=(i, c)) for i, c in enumerate(chunks)]
        began = time.time()
        for th in threads:
            th.start()
        for th in threads:
            th.join()
        took = time.time() - began
        ok = statuses.count(200)
        print(f"{engine}: {claims} issues in {issued:.2f} s ({claims / issued:.1f}/s); "
              f"{ok}/{claims} claims in {took:.2f} s = {ok / took:.1f} claims/s "
              f"({clients} clients, {workers} workers, {len(save)}-byte save)", flush=True)
        t.ENGINE = engine
        t.test_race(srv, save)
    finally:
        srv.stop()


def main():
    t.SERVER, t.SAVE_TOOL, t.REPO = sys.argv[1:4]
    claims = int(sys.argv[4]) if len(sys.argv) > 4 else 200
    clients = int(sys.argv[5]) if len(sys.argv) > 5 else 16
    workers = int(sys.argv[6]) if len(sys.argv) > 6 else 4
    work = tempfile.mkdtemp(prefix="urno-transfer-bench-")
    pg = None
    try:
        save = t.a_real_save(work)
        for engine in ("sqlite", "postgres"):
            d = os.path.join(work, engine)
            os.mkdir(d)
            if engine == "sqlite":
                storage = ["--sqlite", os.path.join(d, "transfers.sqlite")]
            else:
                pg = t.Postgres(work, fsync=True)
                storage = ["--postgres", pg.conninfo]
            bench(engine, storage, d, save, claims, clients, workers)
    finally:
        if pg:
            pg.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if t.failures else 0


if __name__ == "__main__":
    sys.exit(main())
