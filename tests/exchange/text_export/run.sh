#!/usr/bin/env bash
# Exports a category of awkward pairs from the real program to .csv and .tsv, then reads both
# back with Python's csv module: every cell exactly, under the headings.
# Usage: run.sh WORK_FOLDER COMMAND... (the program tests, and the Wine launcher before them).
set -euo pipefail
work=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
# Wine's drive Z: is the root of the Unix file system.
folder="Z:$work"
LINGOTROVE_TEXT_EXPORT=${folder//\//\\} "$@" --gtest_filter=TextFileProgramTest.ExportsMezclaForPythonToReadBack \
  >"$work/program.log" 2>&1 || { cat "$work/program.log"; exit 1; }
grep -q "1 test.*PASSED\|PASSED.*1 test" "$work/program.log" || { cat "$work/program.log"; exit 1; }
python3 "$here/check.py" "$work"
