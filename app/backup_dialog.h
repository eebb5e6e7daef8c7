// The backups dialog (dialog resource 9): the open store's backups, newest first, with what each
// holds; a backup made at once, one restored, and their folder opened. Main thread only.
#pragma once

#include <windows.h>

struct sqlite3;

// Dialog procedure; lParam of WM_INITDIALOG is the open store's connection. Ends with 1 when a
// backup was restored into the store (its categories and pairs are then to be read again), else 0.
INT_PTR CALLBACK BackupsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
