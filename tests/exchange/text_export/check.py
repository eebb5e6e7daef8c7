"""Reads the exported .csv and .tsv with Python's csv module and compares every cell with the
pairs the program test wrote to expected.json (in any order: the export sorts them)."""
import csv
import json
import sys

folder = sys.argv[1]
with open(f"{folder}/expected.json", encoding="utf-8") as f:
    expected = sorted(json.load(f))
if len(expected) < 6:
    sys.exit(f"only {len(expected)} pairs expected")
headings = ["category", "source", "target", "source language", "target language"]
failed = False
for name, dialect in (("mezcla.csv", csv.excel), ("mezcla.tsv", csv.excel_tab)):
    with open(f"{folder}/{name}", encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, dialect))
    if rows[0] != headings:
        print(f"{name}: headings {rows[0]!r}")
        failed = True
    if sorted(rows[1:]) != expected:
        print(f"{name}: read {sorted(rows[1:])!r}\n expected {expected!r}")
        failed = True
    else:
        print(f"{name}: {len(rows) - 1} pairs read back exactly")
sys.exit(1 if failed else 0)
