#!/usr/bin/env bash
# Transactions are begun and ended in one place, the store's transaction helpers: lists every
# string in the program's sources (tests aside) that holds BEGIN, COMMIT, ROLLBACK or SAVEPOINT in
# any case, other than in that file and in a trigger's body, and fails if there is one.
# Usage: transactions.sh SOURCE_FOLDER
set -uo pipefail
cd "$1"
found=$(git ls-files 2>/dev/null || find . -type f | sed 's|^\./||')
found=$(printf '%s\n' "$found" | grep -E '\.(c|cpp|h)$' | grep -vE '^(tests/|store/statement\.cpp$)' |
  xargs grep -nPi '"[^"]*\b(begin|commit|rollback|savepoint)\b[^"]*"' | grep -v 'CREATE TRIGGER')
if [ -n "$found" ]; then
  printf '%s\n' "$found"
  echo "transactions: begun or ended outside store/statement.cpp; use RunWriteTransaction or RunReadTransaction" >&2
  exit 1
fi
