#!/usr/bin/env python3
"""The desktop's notices against a fake notification service: run under
dbus-run-session, this script takes the freedesktop service's name on the
session bus, records every Notify call, and plays the game at it.

    dbus-run-session -- notice_test.py URNO

What the timer runs (`urno --notice ID`), then scenario runs on virtual time
with settings beside the save: a notice comes once, when due and only then;
none while the game is in front, none inside the quiet hours, none of a kind
left off; a switch turned in the settings popup counts in the same run."""
import os
import subprocess
import sys
import tempfile
import threading

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
calls = []
lock = threading.Lock()


class Fake(dbus.service.Object):
    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        with lock:
            calls.append({"app": str(app), "replaces": int(replaces), "summary": str(summary), "body": str(body),
                          "hints": {str(k): str(v) for k, v in hints.items()}})
            return len(calls)

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "urno-tests", "1", "1.2")


def taken():
    with lock:
        out = list(calls)
        calls.clear()
        return out


def script_run(urno, settings, script):
    with tempfile.TemporaryDirectory() as d:
        if "settei_btn" in script:
            subprocess.run([os.path.join(os.path.dirname(urno), "urno-save"), "import", "urno", PLAYED, "--data", d],
                           check=True, capture_output=True)
        if settings is not None:
            with open(os.path.join(d, "settings.txt"), "w") as f:
                f.write(settings)
        r = subprocess.run([urno, "--script", "-", "--headless", "--data", d], input=script, text=True,
                           capture_output=True, timeout=120, env=dict(os.environ, TZ="UTC"))
        if r.returncode != 0:
            raise SystemExit("urno failed: %s" % r.stderr)
    return taken()


# A fresh game's fever is ready 30 s after its first launch; the default
# clock is 00:00 UTC, so quiet hours from 00:00 to 02:00 cover the run.
AWAY_BEFORE_THE_FEVER = "seed 1\nstart\nframes 24\ndeactivate\nwait 60000\n"
# A game well into play (past the opening) whose player turns the offline
# notice on in the settings popup (and, tapped twice, off again), then goes
# away for more than 30 minutes.
PLAYED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../docs/screens/settings.save.json")


def switched_in_the_popup(taps):
    return ("seed 7\nstart\nframes 12\ntap @scene.op_pop.skip_btn\ntap @scene.op_pop.start_btn\nframes 24\n"
            "tap @scene.menu_bar.data_btn\nframes 30\ntap @scene.settei_btn\nframes 2\n"
            + "tap @scene.settings_pop.offline_btn\nframes 2\n" * taps + "deactivate\nwait 1801000\n")


CASES = [
    # name | settings.txt | script | summaries expected
    ("off by default: nothing", None, AWAY_BEFORE_THE_FEVER, []),
    ("fever ready while away", "notify_fever 1\nquiet_start 12:00\nquiet_end 12:00\n", AWAY_BEFORE_THE_FEVER,
     ["フィーバータイムが できるよ！"]),
    ("back in front before it is due: nothing", "notify_fever 1\nquiet_start 12:00\nquiet_end 12:00\n",
     "start\nframes 24\ndeactivate\nwait 10000\nactivate\nwait 60000\n", []),
    ("the game in front all along: nothing", "notify_fever 1\nnotify_offline 1\nquiet_start 12:00\nquiet_end 12:00\n",
     "start\nwait 40000\n", []),
    ("inside the quiet hours: not yet", "notify_fever 1\nquiet_start 00:00\nquiet_end 02:00\n",
     AWAY_BEFORE_THE_FEVER, []),
    ("the quiet hours' end", "notify_fever 1\nquiet_start 00:00\nquiet_end 00:30\n",
     "start\nframes 24\ndeactivate\nwait 1801000\n", ["フィーバータイムが できるよ！"]),
    ("offline earnings full after 30 minutes away, fever left off",
     "notify_offline 1\nquiet_start 12:00\nquiet_end 12:00\n",
     "start\nframes 24\ndeactivate\nwait 1790000\nprint main\nwait 20000\n", ["ゴールドが たまったよ！"]),
    ("turned on in the settings popup while running", "quiet_start 12:00\nquiet_end 12:00\n",
     switched_in_the_popup(1), ["ゴールドが たまったよ！"]),
    ("turned on and off again in the popup: nothing", "quiet_start 12:00\nquiet_end 12:00\n",
     switched_in_the_popup(2), []),
]


def main():
    urno = sys.argv[1]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    bus.request_name(NAME)
    Fake(bus, "/org/freedesktop/Notifications")
    loop = GLib.MainLoop()
    threading.Thread(target=loop.run, daemon=True).start()
    failed = 0

    # What the desktop's timer runs once the game has gone.
    r = subprocess.run([urno, "--notice", "offline"], capture_output=True, timeout=30)
    got = taken()
    if r.returncode != 0 or len(got) != 1 or got[0]["app"] != "urno" or got[0]["summary"] != "ゴールドが たまったよ！" \
            or got[0]["hints"].get("desktop-entry") != "urno":
        print("FAILED: --notice offline: status %d, calls %s" % (r.returncode, got))
        failed += 1

    for name, settings, script, want in CASES:
        got = [c["summary"] for c in script_run(urno, settings, script)]
        if got != want:
            print("FAILED: %s: %s, wanted %s" % (name, got, want))
            failed += 1
        else:
            print("ok: %s" % name)
    loop.quit()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
