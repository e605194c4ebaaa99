#!/usr/bin/env python3
"""Plays a scenario (its NAME.save.json imported first) and reads every text
it prints: under 万進 no number may be written past the formatter, so no text
holds a run of more than four digits without a unit.

    numbers_check.py URNO URNO_SAVE SCRIPT.txt
"""
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

urno, urno_save, script = sys.argv[1:4]
saved = Path(script).with_suffix(".save.json")
with tempfile.TemporaryDirectory() as data:
    if saved.exists():
        subprocess.run([urno_save, "import", "urno", str(saved), "--data", data], check=True,
                       stdout=subprocess.DEVNULL)
    run = subprocess.run([urno, "--script", script, "--headless", "--data", data,
                          "--setting", "domain=127.0.0.1:9", "--setting", "push_domain=127.0.0.1:9"],
                         check=True, capture_output=True, text=True)

texts = []
def walk(node, where):
    if isinstance(node, dict):
        if "error" in node:
            sys.exit(f"{where}: {node}")
        where = node.get("path", where + "." + str(node.get("name", "?")))
        if isinstance(node.get("text"), str):
            texts.append((where, node["text"]))
        for child in node.get("children", []):
            walk(child, where)
for line in run.stdout.splitlines():
    walk(json.loads(line), "")

bare = [(w, t) for w, t in texts if re.search(r"[0-9]{5,}", t)]
for w, t in bare:
    print(f"{w}: {t!r} has more than four digits in a row", file=sys.stderr)
# The dump must have reached the big numbers, or it proves nothing.
units = [t for _, t in texts if re.search(r"[0-9](万|億|兆|京|垓)", t)]
if len(units) < 20:
    sys.exit(f"only {len(units)} texts with units among {len(texts)}: the scenario did not reach the end game")
if bare:
    sys.exit(1)
print(f"{len(texts)} texts, {len(units)} with units, none past the formatter")
