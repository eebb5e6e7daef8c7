#!/usr/bin/env bash
# The folders are layers, each using only the layers below it: common/ at the bottom, then the
# engines (the store; the review and the backups; the merge and the sync), then the resource IDs
# and ui/ (the dialog and message routines), then the windows of the subsystems, app/ on top. A
# folder never includes a folder beside it or above it. The engines and common/ create no windows
# and show no messages: they return what happened and report progress through a callback. Lists
# every offending line and fails if there is any.
# Usage: layout.sh SOURCE_FOLDER
set -uo pipefail
cd "$1"

# A folder's layer; folders of one layer stand beside each other.
layer() {
  case $1 in
    common) echo 0 ;;
    store) echo 1 ;;
    review|backup) echo 2 ;;
    merge|sync) echo 3 ;;
    resources) echo 4 ;;
    ui) echo 5 ;;
    translate|speech|exchange) echo 6 ;;
    quiz) echo 7 ;;
    app) echo 8 ;;
    *) echo "" ;;
  esac
}
engines=(common store review backup merge sync)

status=0
for folder in common store review backup merge sync ui translate speech exchange quiz app; do
  [ -d "$folder" ] || continue
  own=$(layer "$folder")
  while IFS= read -r line; do
    included=${line#*#include \"}
    included=${included%%/*}
    other=$(layer "$included")
    [ -n "$other" ] && [ "$included" != "$folder" ] || continue
    if [ "$other" -gt "$own" ]; then
      echo "$line: $folder/ includes $included/, a layer above it" >&2
      status=1
    elif [ "$other" -eq "$own" ]; then
      echo "$line: $folder/ includes $included/, a folder beside it" >&2
      status=1
    fi
  done < <(grep -rn --include='*.cpp' --include='*.h' '#include "[a-z_]*/' "$folder")
done

# Window, dialog and message functions of user32, comctl32 and comdlg32, and the headers that bring
# the latter two: none of them belongs in an engine or in common/.
window_calls='\b(MessageBox|MessageBeep|DialogBox|CreateDialog|EndDialog|CreateWindow|DestroyWindow|ShowWindow|SendMessage|PostMessage|SendDlgItemMessage|GetDlgItem|SetDlgItemText|GetDlgItemText|SetWindowText|GetWindowText|SetWindowLong|GetWindowLong|LoadString|LoadMenu|LoadIcon|LoadCursor|TrackPopupMenu|InvalidateRect|UpdateWindow|EnableWindow|SetFocus|GetOpenFileName|GetSaveFileName|SHBrowseForFolder|InitCommonControls|ImageList_|ListView_|ComboBox_|PeekMessage|GetMessage|DispatchMessage|IsDialogMessage|SetTimer|KillTimer)[AW]?(Ex)?(Param|Indirect)?(Ex)?[AW]?\s*\('
window_headers='#include <(commctrl|commdlg|shlobj|windowsx|richedit)\.h>'
for folder in "${engines[@]}"; do
  [ -d "$folder" ] || continue
  if grep -rnE --include='*.cpp' --include='*.h' "$window_calls|$window_headers" "$folder" >&2; then
    echo "layout: $folder/ calls window, dialog or message functions (they belong in ui/ or above)" >&2
    status=1
  fi
done
exit $status
