#!/usr/bin/env python3
"""A window on screen that has lost the keyboard keeps playing: the game in
its real window on a virtual display (Xvfb, -displayfd), a second game's
window given the focus (xdotool), and the first game's gold, read from its
save as the autosave writes it, still growing at the rate it grew at while
it had the focus.

    unfocused_window.py URNO URNO_SAVE SAVE.json
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    urno, save_tool, save = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="urno-unfocused-")
    procs = []
    try:
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        os.close(w)
        display = ":" + os.read(r, 64).decode().strip()
        os.close(r)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        for d in ("a", "b"):
            subprocess.run([save_tool, "import", "urno", save, "--data", os.path.join(work, d)], check=True,
                           stdout=subprocess.DEVNULL)

        def gold(d):
            out = subprocess.run([save_tool, "export", "urno", "--data", os.path.join(work, d)], check=True,
                                 capture_output=True, text=True).stdout
            return json.loads(out)["money"]

        def window_of(p):
            # A sanitizer build on a busy machine takes its time to open.
            deadline = time.time() + 120
            while time.time() < deadline:
                if p.poll() is not None:
                    raise SystemExit("the game ended before its window opened (status %d)" % p.returncode)
                ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(p.pid)], env=env,
                                     capture_output=True, text=True).stdout.split()
                if ids:
                    return ids[0]
                time.sleep(0.2)
            raise SystemExit("no window for the game")

        a = subprocess.Popen([urno, "--data", os.path.join(work, "a"), "--screen", "320x480"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(a)
        wa = window_of(a)
        subprocess.run(["xdotool", "windowfocus", "--sync", wa], env=env, check=True)
        time.sleep(4)  # started, paid the time away
        t0, g0 = time.time(), gold("a")
        time.sleep(5)
        t1, g1 = time.time(), gold("a")
        focused = (g1 - g0) / (t1 - t0)

        b = subprocess.Popen([urno, "--data", os.path.join(work, "b"), "--screen", "320x480"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(b)
        wb = window_of(b)
        subprocess.run(["xdotool", "windowfocus", "--sync", wb], env=env, check=True)
        if subprocess.run(["xdotool", "getwindowfocus"], env=env, capture_output=True, text=True).stdout.split()[0] != wb:
            raise SystemExit("the second window did not take the focus")
        time.sleep(2)
        t2, g2 = time.time(), gold("a")
        time.sleep(5)
        t3, g3 = time.time(), gold("a")
        unfocused = (g3 - g2) / (t3 - t2)
        print("gold per second in the save: %.1f with the focus, %.1f without" % (focused, unfocused))
        if not focused > 0:
            raise SystemExit("the game earned nothing even with the focus")
        if unfocused < 0.7 * focused:
            raise SystemExit("FAILED: the unfocused window earned %.1f G/s against %.1f focused" % (unfocused, focused))
        print("an unfocused window plays on")
    finally:
        for p in reversed(procs):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
