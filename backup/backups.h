// Backups of a phrase store: complete copies, each checked before it counts, in a folder "Backups"
// beside the store, one file per backup named "<store name without .db>-YYYYMMDD-HHMMSS.db" after
// the local time it was taken. The time is read back from the name, never from the file's dates.
#pragma once

#include <string>
#include <vector>

#include "common/progress_steps.h"

struct sqlite3;

struct BackupTime {
    int year, month, day, hour, minute, second;
};

struct BackupFile {
    std::wstring path;
    BackupTime time;
};

// The folder the backups of the store at storePath go into.
std::wstring BackupFolder(const std::wstring &storePath);

// The file name of the store's backup taken at time.
std::wstring BackupFileName(const std::wstring &storePath, const BackupTime &time);

// Whether fileName is the name of one of the store's backups; time is then read from it.
bool ReadBackupFileName(const std::wstring &storePath, const std::wstring &fileName, BackupTime *time);

// The store's backups in its folder, newest first.
std::vector<BackupFile> ListBackups(const std::wstring &storePath);

// The local time now, to the second.
BackupTime BackupTimeNow();

// The copies and checks below tell steps, when given, between their steps the part done so far out
// of total (both 0 while a copy is being checked); they run to their end whatever it returns.

// Takes a backup of the open store db (whose file is storePath) as at time: a consistent copy
// written under a temporary name while the store stays open and unchanged, checked with
// PRAGMA quick_check, and only then given its backup's name (a second later, and so on, when a
// backup of that second is there already). Returns SQLITE_OK with made set to its path;
// otherwise SQLite's code (or SQLITE_CANTOPEN when the folder cannot be written, SQLITE_CORRUPT
// when the check failed), and no file with a backup's name is left.
int TakeBackup(sqlite3 *db, const std::wstring &storePath, const BackupTime &time, std::wstring *made,
               const ProgressSteps *steps = nullptr);

// Reads the number of pairs the backup (or any phrase store) at path holds; false when it cannot
// be read as a phrase store.
bool ReadBackupPairs(const std::wstring &path, long long *pairs);

// Whether the file at path opens as a phrase store and passes PRAGMA quick_check.
bool BackupIsSound(const std::wstring &path, const ProgressSteps *steps = nullptr);

// Replaces the whole content of the open store db with the backup's, in one transaction: another
// connection sees the old content or the new, and a copy cut short leaves the old. A backup that
// cannot be read, is no phrase store or fails PRAGMA quick_check is refused before anything
// changes, with SQLITE_NOTADB. Otherwise SQLITE_OK, or SQLite's code when the store did not take
// it (and is as it was).
int RestoreBackup(sqlite3 *db, const std::wstring &backupPath, const ProgressSteps *steps = nullptr);

// Whether the store's file may have been written since the store's newest backup was taken (a
// write in the same second counts), or it has no backup, or the newest cannot be read as a phrase
// store, or it is dated after now.
bool StoreChangedSinceBackup(const std::wstring &storePath, const BackupTime &now);

// Whether the store's newest backup was taken at least minutes before now (true when it has none).
bool NewestBackupOlderThan(const std::wstring &storePath, const BackupTime &now, int minutes);

// Deletes the store's backups that thinning (BackupsToThin) takes as of the day of now. Returns
// how many went.
int ThinBackups(const std::wstring &storePath, const BackupTime &now);

// Which of the backups (their times newest first) thinning deletes, by their indexes, as of the
// day today: every backup of today and yesterday is kept; of the older ones, while fewer than 12
// have been kept as daily backups, one is kept when its day is earlier than the day of the last
// backup kept (of any kind); after 12 daily ones, the same by ISO week while fewer than 10 weekly
// ones are kept; then by month while fewer than 9 monthly ones are kept; every other goes.
std::vector<size_t> BackupsToThin(const std::vector<BackupTime> &newestFirst, const BackupTime &today);
