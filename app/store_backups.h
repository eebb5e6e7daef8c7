// The backups the program takes of the open store: when it closes and every half hour when it has
// changed, before an operation that changes many pairs, and when the user asks; and restoring
// one. A copy that takes longer than half a second shows a progress bar. Main thread only.
#pragma once

#include <windows.h>

#include <string>

struct sqlite3;

enum BackupOccasion {
    kBackupWhenDue,        // closing the store, or the half-hourly check: when it changed since its
                           // newest backup and that one is at least 30 minutes old
    kBackupBeforeChange,   // before an import or a merge: when it changed since its newest backup
    kBackupBeforeRestore,  // as before a change, and nothing is thinned after it
    kBackupNow,            // asked for: always
};

// The timer (an id of the main window) that checks every minute whether a backup is due.
constexpr UINT_PTR kBackupTimer = 0x4C42;

// Backs the store db up as the occasion asks, then thins its old backups (not before a restore).
// made, when given, gets the new backup's path, empty when none was needed.
// Before a change or a restore, a backup that could not be made is said with the question whether
// to go on without one, No being the default: true when the change may go on (backed up, nothing
// to back up, or Yes), false when it must not. Otherwise false when a backup was needed and could
// not be made: the user has been told, asked for (kBackupNow) every time, when due once per run
// of the program.
bool BackUpStore(HWND owner, sqlite3 *db, BackupOccasion occasion, std::wstring *made = nullptr);

// Replaces the content of the store db with the backup's, after backing the current content up.
// A backup that cannot be read or is damaged is refused, with a message, before anything changes.
// True when the store now holds the backup's content; otherwise the user has been told why.
bool RestoreStore(HWND owner, sqlite3 *db, const std::wstring &backupPath);

// Whether a backup or a restore is running now (a timer must not start another in its steps).
bool BackupRunning();
