// Takes a backup of a store, or restores a backup into it, and stops at one step of the copy: it
// sets a named event there and waits to be killed. For the tests of backups cut short.
// Usage: backup_worker EVENT backup|restore STEP STORE BACKUP
//        STEP counts the copy's steps from 1; 0 stops while the finished copy is being checked.
#include <windows.h>

#include <cwchar>
#include <string>

#include "backup/backups.h"
#include "sqlite3.h"

namespace {

struct Stopper {
    HANDLE reached;
    int stopAt;
    int copied;
};

bool OnStep(void *context, long long, long long total)
{
    Stopper *stopper = static_cast<Stopper *>(context);
    bool stop = total > 0 ? ++stopper->copied == stopper->stopAt : stopper->stopAt == 0 && stopper->copied > 0;
    if (!stop)
        return true;
    SetEvent(stopper->reached);
    Sleep(INFINITE);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 6)
        return 2;
    Stopper stopper = {OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]), _wtoi(argv[3]), 0};
    ProgressSteps steps = {OnStep, &stopper};
    sqlite3 *db = nullptr;
    if (!stopper.reached || sqlite3_open16(argv[4], &db) != SQLITE_OK)
        return 3;
    int result;
    if (wcscmp(argv[2], L"backup") == 0) {
        std::wstring made;
        result = TakeBackup(db, argv[4], {2026, 12, 11, 12, 0, 0}, &made, &steps);
    } else {
        result = RestoreBackup(db, argv[5], &steps);
    }
    sqlite3_close(db);
    return result == SQLITE_OK ? 0 : 1;
}
