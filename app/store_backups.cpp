// Taking and restoring backups of the open store, with a progress bar for a long copy.
#include "app/store_backups.h"

#include "app/kept_rows.h"
#include "backup/backups.h"
#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/statement.h"
#include "ui/dialogs.h"
#include "ui/store_failure.h"
#include "ui/work_progress.h"

namespace {

// Set while a backup or a restore runs: the steps let some messages through.
bool running = false;
// A backup that failed by itself (not asked for) is told once per run of the program, and not at
// all once one before a change has been asked about.
bool failureTold = false;
// This program's own writes since the last backup it took, as the connection counts them: the
// file's time of last write alone may lag while the store stays open.
sqlite3 *backedUpConnection = nullptr;
long long changesAtBackup = 0;

// The bar of one copy. A restore writes into the store's connection, which nothing may read until
// it ends: no window paints then, but the bar.
WorkProgress StartIndicator(HWND owner, UINT caption, bool restoring)
{
    return BeginWorkProgress(owner, caption, !restoring);
}

// Why a backup failed, when SQLite tells (another program holds the store, the disk is full), and
// the folder it was to go into.
std::wstring FailureDetail(int result, const std::wstring &store)
{
    UINT cause = result == SQLITE_BUSY || result == SQLITE_LOCKED ? IDS_STORE_BUSY
               : result == SQLITE_FULL                            ? IDS_STORE_FULL
                                                                  : 0;
    wchar_t text[128] = {};
    if (cause)
        LoadStringW(GetResourceModule(), cause, text, 128);
    return (cause ? std::wstring(text) + L"\n" : std::wstring()) + BackupFolder(store);
}

// A change that many pairs go through is not made without a way back unless the user says so.
bool AskToGoOnWithout(HWND owner, const std::wstring &detail)
{
    wchar_t title[128] = {};
    GetWindowTextW(owner, title, 128);
    std::wstring question = ResourceString(IDS_BACKUP_ASK) + L"\n" + detail;
    // The question's own message loop goes on delivering the minute's timer.
    running = true;
    int answer = MessageBoxW(owner, question.c_str(), title, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    running = false;
    return answer == IDYES;
}

}  // namespace

bool BackupRunning()
{
    return running;
}

bool BackUpStore(HWND owner, sqlite3 *db, BackupOccasion occasion, std::wstring *made)
{
    if (made)
        made->clear();
    std::wstring store = StoreFilePath(db);
    if (store.empty() || running)
        return true;
    BackupTime now = BackupTimeNow();
    // A connection counts its changes from when it opened.
    bool written = sqlite3_total_changes64(db) != (backedUpConnection == db ? changesAtBackup : 0);
    bool needed = occasion == kBackupNow ||
                  ((written || StoreChangedSinceBackup(store, now)) &&
                   (occasion != kBackupWhenDue || NewestBackupOlderThan(store, now, 30)));
    if (!needed)
        return true;
    running = true;
    WorkProgress indicator = StartIndicator(owner, IDS_BACKING_UP, false);
    ProgressSteps steps = WorkProgressSteps(&indicator);
    std::wstring path;
    int result = TakeBackup(db, store, now, &path, &steps);
    EndWorkProgress(&indicator);
    running = false;
    if (result == SQLITE_OK) {
        backedUpConnection = db;
        changesAtBackup = sqlite3_total_changes64(db);
        if (occasion != kBackupBeforeRestore)
            ThinBackups(store, now);
        if (made)
            *made = path;
        return true;
    }
    // The half-hourly check meets a store another program (or an open transaction) holds now and
    // again: the next check tries once more.
    if (occasion == kBackupWhenDue && (result == SQLITE_BUSY || result == SQLITE_LOCKED))
        return false;
    // Asked about, the failure has been told: the backups taken by themselves say it no more.
    if (occasion == kBackupBeforeChange || occasion == kBackupBeforeRestore) {
        failureTold = true;
        return AskToGoOnWithout(owner, FailureDetail(result, store));
    }
    bool asked = occasion == kBackupNow;
    if (!asked && failureTold)
        return false;
    // Marked before the message shows: its own message loop goes on delivering the minute's timer.
    failureTold = failureTold || !asked;
    running = true;
    ShowErrorMessage(owner, asked ? IDS_BACKUP_NOT_MADE : IDS_BACKUP_FAILED, FailureDetail(result, store).c_str());
    running = false;
    return false;
}

bool RestoreStore(HWND owner, sqlite3 *db, const std::wstring &backupPath)
{
    WorkProgress checking = StartIndicator(owner, IDS_RESTORING, false);
    ProgressSteps checkSteps = WorkProgressSteps(&checking);
    running = true;
    bool sound = BackupIsSound(backupPath, &checkSteps);
    running = false;
    EndWorkProgress(&checking);
    if (!sound) {
        ShowErrorMessage(owner, IDS_BACKUP_UNREADABLE, backupPath.c_str());
        return false;
    }
    // The current content is kept first: a restore that cannot keep it does not begin.
    if (!BackUpStore(owner, db, kBackupBeforeRestore))
        return false;
    running = true;
    WorkProgress indicator = StartIndicator(owner, IDS_RESTORING, true);
    ProgressSteps steps = WorkProgressSteps(&indicator);
    int result = RestoreBackup(db, backupPath, &steps);
    EndWorkProgress(&indicator);
    running = false;
    if (result == SQLITE_OK)
        ForgetRowsOfConnection(db);
    if (result == SQLITE_NOTADB)
        ShowErrorMessage(owner, IDS_BACKUP_UNREADABLE, backupPath.c_str());
    else if (result != SQLITE_OK)
        ShowStoreFailure(owner, IDS_NOT_RESTORED, result, true);
    return result == SQLITE_OK;
}
