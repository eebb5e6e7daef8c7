#!/usr/bin/env bash
# layout.sh on small trees of its own: quiet on one that keeps the rules, failing on each kind of
# line it forbids.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Writes a tree with the files given as PATH=TEXT pairs and runs layout.sh on it; expected is
# pass or fail.
check() {
  local expected=$1 name=$2
  shift 2
  rm -rf "$work/tree"
  for file in "$@"; do
    mkdir -p "$work/tree/$(dirname "${file%%=*}")"
    printf '%s\n' "${file#*=}" >"$work/tree/${file%%=*}"
  done
  if bash "$here/layout.sh" "$work/tree" 2>/dev/null; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "layout_test: $name: expected $expected, got $got" >&2
    failures=$((failures + 1))
  fi
}

keeps=(
  'common/settings.cpp=#include "common/settings.h"'
  'store/records.cpp=#include "store/statement.h"
#include "common/settings.h"'
  'review/review_store.cpp=#include "store/phrase_store.h"'
  'ui/dialogs.cpp=#include "resources/resource_ids.h"
void Show() { MessageBoxW(nullptr, L"", L"", MB_OK); }'
  'quiz/quiz_window.cpp=#include "speech/pronunciation.h"
#include "ui/dialogs.h"'
  'app/main_window.cpp=#include "quiz/quiz_window.h"'
)
check pass "a tree that keeps the rules" "${keeps[@]}"
check fail "an engine showing a message" "${keeps[@]}" 'store/failure.cpp=void Tell(HWND w) { MessageBoxW(w, L"", L"", MB_OK); }'
check fail "common/ posting to a window" "${keeps[@]}" 'common/worker.cpp=void Done(HWND w) { PostMessageW (w, WM_APP, 0, 0); }'
check fail "an engine with a list-view header" "${keeps[@]}" 'review/rows.cpp=#include <commctrl.h>'
check fail "an engine through a helper of ui/" "${keeps[@]}" 'merge/store_merge.cpp=#include "ui/dialogs.h"'
check fail "an engine with the strings of the interface" "${keeps[@]}" 'backup/backups.cpp=#include "resources/resource_ids.h"'
check fail "a folder beside" "${keeps[@]}" 'exchange/exam_page.cpp=#include "speech/file_names.h"'
check fail "a folder above" "${keeps[@]}" 'speech/bulk_download.cpp=#include "quiz/quiz_window.h"'
check fail "common/ on a subsystem" "${keeps[@]}" 'common/settings.h=#include "store/phrase_store.h"'
exit $((failures > 0))
