#include "backup/backups.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "common/calendar.h"
#include "store/phrase_store.h"
#include "store/statement.h"
#include "sqlite3.h"

namespace {

// The store's file name without its folder and without a final ".db".
std::wstring StemOf(const std::wstring &storePath)
{
    size_t slash = storePath.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? storePath : storePath.substr(slash + 1);
    if (name.size() > 3 && _wcsicmp(name.c_str() + name.size() - 3, L".db") == 0)
        name.resize(name.size() - 3);
    return name;
}

long long DayOf(const BackupTime &time)
{
    return DaysFromDate(time.year, static_cast<unsigned>(time.month), static_cast<unsigned>(time.day));
}

// ISO 8601 week of a day number, as year * 100 + week.
long long IsoWeekOf(long long day)
{
    long long weekday = ((day + 3) % 7 + 7) % 7;   // Monday 0; 1970-01-01 was a Thursday
    long long thursday = day - weekday + 3;
    int year = DateFromDays(thursday).year;
    return static_cast<long long>(year) * 100 + (thursday - DaysFromDate(year, 1, 1)) / 7 + 1;
}

long long MonthOf(long long day)
{
    CalendarDate date = DateFromDays(day);
    return static_cast<long long>(date.year) * 100 + date.month;
}

bool Later(const BackupTime &a, const BackupTime &b)
{
    const int left[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int right[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    return std::lexicographical_compare(right, right + 6, left, left + 6);
}

// Opens the file at path read-only, never creating it; null when it cannot be opened.
sqlite3 *OpenReadOnly(const std::wstring &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(Utf8Path(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The single number the statement gives, or -1 when it cannot be run.
long long ReadNumber(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    long long number = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        number = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return number;
}

// Lets the caller's steps run while a check works through a large file.
int OnCheckProgress(void *context)
{
    ReportProgress(static_cast<const ProgressSteps *>(context), 0, 0);
    return 0;
}

// Whether the open database passes PRAGMA quick_check.
bool PassesQuickCheck(sqlite3 *db, const ProgressSteps *steps)
{
    if (steps) {
        ReportProgress(steps, 0, 0);
        // SQLite hands the context back as it was given: it is only read.
        sqlite3_progress_handler(db, 10000, OnCheckProgress, const_cast<ProgressSteps *>(steps));
    }
    sqlite3_stmt *statement = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) == SQLITE_OK &&
              sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) &&
              strcmp(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)), "ok") == 0;
    sqlite3_finalize(statement);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return ok;
}

// Copies the whole of from's main database into to's, a step at a time. SQLITE_OK or the code
// that stopped it; to keeps its old content then.
int CopyDatabase(sqlite3 *to, sqlite3 *from, const ProgressSteps *steps)
{
    sqlite3_backup *copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy)
        return sqlite3_errcode(to) & 0xFF;
    int result;
    // Another program holding a lock is waited for as long as a statement waits for it, in all:
    // the destination's own busy handler would wait that long at every step.
    long long busyTimeout = ReadNumber(to, "PRAGMA busy_timeout");
    sqlite3_busy_timeout(to, 0);
    DWORD waitingSince = 0;
    bool waiting = false;
    do {
        // 1024 pages (4 MB at SQLite's usual page size) between the caller's steps.
        result = sqlite3_backup_step(copy, 1024);
        bool busy = result == SQLITE_BUSY || result == SQLITE_LOCKED;
        if (busy && !waiting)
            waitingSince = GetTickCount();
        waiting = busy;
        if (busy && GetTickCount() - waitingSince > static_cast<DWORD>(kBusyTimeoutMilliseconds))
            break;
        if (steps && (result == SQLITE_OK || result == SQLITE_BUSY || result == SQLITE_LOCKED)) {
            int total = sqlite3_backup_pagecount(copy);
            ReportProgress(steps, total - sqlite3_backup_remaining(copy), total);
        }
        if (result == SQLITE_BUSY || result == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (result == SQLITE_OK || result == SQLITE_BUSY || result == SQLITE_LOCKED);
    int finished = sqlite3_backup_finish(copy);
    if (busyTimeout > 0)
        sqlite3_busy_timeout(to, static_cast<int>(busyTimeout));
    return result == SQLITE_DONE ? finished & 0xFF : result & 0xFF;
}

SYSTEMTIME SystemTimeOf(const BackupTime &time)
{
    SYSTEMTIME system = {};
    system.wYear = static_cast<WORD>(time.year);
    system.wMonth = static_cast<WORD>(time.month);
    system.wDay = static_cast<WORD>(time.day);
    system.wHour = static_cast<WORD>(time.hour);
    system.wMinute = static_cast<WORD>(time.minute);
    system.wSecond = static_cast<WORD>(time.second);
    return system;
}

BackupTime BackupTimeOf(const SYSTEMTIME &system)
{
    return {system.wYear, system.wMonth, system.wDay, system.wHour, system.wMinute, system.wSecond};
}

// The time seconds later, as on a clock that has no changes of its own.
BackupTime SecondsLater(const BackupTime &time, long long seconds)
{
    SYSTEMTIME system = SystemTimeOf(time);
    FILETIME file;
    if (!SystemTimeToFileTime(&system, &file))
        return time;
    ULARGE_INTEGER ticks = {{file.dwLowDateTime, file.dwHighDateTime}};
    ticks.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000ULL;
    file.dwLowDateTime = ticks.LowPart;
    file.dwHighDateTime = ticks.HighPart;
    return FileTimeToSystemTime(&file, &system) ? BackupTimeOf(system) : time;
}

}  // namespace

std::wstring BackupFolder(const std::wstring &storePath)
{
    size_t slash = storePath.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring(L".") : storePath.substr(0, slash)) + L"\\Backups";
}

std::wstring BackupFileName(const std::wstring &storePath, const BackupTime &time)
{
    wchar_t stamp[32];
    _snwprintf(stamp, 32, L"-%04d%02d%02d-%02d%02d%02d.db", time.year, time.month, time.day, time.hour, time.minute,
               time.second);
    stamp[31] = 0;
    return StemOf(storePath) + stamp;
}

bool ReadBackupFileName(const std::wstring &storePath, const std::wstring &fileName, BackupTime *time)
{
    std::wstring stem = StemOf(storePath);
    // "-YYYYMMDD-HHMMSS.db" after the stem, digits where digits belong.
    const size_t tail = 19;
    if (fileName.size() != stem.size() + tail || _wcsnicmp(fileName.c_str(), stem.c_str(), stem.size()) != 0)
        return false;
    const wchar_t *rest = fileName.c_str() + stem.size();
    if (rest[0] != L'-' || rest[9] != L'-' || _wcsicmp(rest + 16, L".db") != 0)
        return false;
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15})
        if (rest[i] < L'0' || rest[i] > L'9')
            return false;
    auto number = [rest](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; i++)
            value = value * 10 + (rest[i] - L'0');
        return value;
    };
    BackupTime read = {number(1, 4), number(5, 2), number(7, 2), number(10, 2), number(12, 2), number(14, 2)};
    if (read.month < 1 || read.month > 12 || read.day < 1 || read.day > 31 || read.hour > 23 || read.minute > 59 ||
        read.second > 59)
        return false;
    *time = read;
    return true;
}

std::vector<BackupFile> ListBackups(const std::wstring &storePath)
{
    std::vector<BackupFile> backups;
    std::wstring folder = BackupFolder(storePath);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*.db").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return backups;
    do {
        BackupTime time;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ReadBackupFileName(storePath, found.cFileName, &time))
            backups.push_back({folder + L"\\" + found.cFileName, time});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(backups.begin(), backups.end(),
              [](const BackupFile &a, const BackupFile &b) { return Later(a.time, b.time); });
    return backups;
}

BackupTime BackupTimeNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return BackupTimeOf(now);
}

int TakeBackup(sqlite3 *db, const std::wstring &storePath, const BackupTime &time, std::wstring *made,
               const ProgressSteps *steps)
{
    made->clear();
    // Inside a transaction the connection would copy what is not yet committed.
    if (!sqlite3_get_autocommit(db))
        return SQLITE_BUSY;
    std::wstring folder = BackupFolder(storePath);
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return SQLITE_CANTOPEN;
    // Two backups in one second: the later one takes the next free second.
    BackupTime named = time;
    std::wstring path = folder + L"\\" + BackupFileName(storePath, named);
    for (int tries = 0; tries < 60 && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; tries++) {
        named = SecondsLater(named, 1);
        path = folder + L"\\" + BackupFileName(storePath, named);
    }
    // Written under a name no backup has, so that a copy cut short by a kill, a power loss or a
    // full disk never counts as one.
    std::wstring partial = path + L".partial";
    DeleteFileW(partial.c_str());
    sqlite3 *copy = nullptr;
    int result = sqlite3_open_v2(Utf8Path(partial).c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK)
        result = CopyDatabase(copy, db, steps);
    // The copy is on the disk (SQLite syncs it as it commits) before it is checked and named.
    if (result == SQLITE_OK && !PassesQuickCheck(copy, steps))
        result = SQLITE_CORRUPT;
    sqlite3_close(copy);
    // A virus scanner or the search indexer may hold the new file for a moment.
    bool moved = result != SQLITE_OK;
    for (int tries = 0; !moved && tries < 20; tries++) {
        moved = MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        if (!moved)
            Sleep(100);
    }
    if (result == SQLITE_OK && !moved)
        result = SQLITE_CANTOPEN;
    if (result != SQLITE_OK) {
        DeleteFileW(partial.c_str());
        DeleteFileW((partial + L"-journal").c_str());
        return result;
    }
    *made = path;
    return SQLITE_OK;
}

bool ReadBackupPairs(const std::wstring &path, long long *pairs)
{
    // A copy locked by another program, or with PHRASE damaged, is no copy to count on.
    sqlite3 *db = OpenReadOnly(path);
    bool store = db && CheckPhraseStore(db) == StoreCheck::PhraseStore;
    long long counted = store ? ReadNumber(db, "SELECT COUNT(*) FROM PHRASE") : -1;
    sqlite3_close(db);
    if (counted < 0)
        return false;
    *pairs = counted;
    return true;
}

bool BackupIsSound(const std::wstring &path, const ProgressSteps *steps)
{
    sqlite3 *db = OpenReadOnly(path);
    bool sound = db && CheckPhraseStore(db) == StoreCheck::PhraseStore && PassesQuickCheck(db, steps);
    sqlite3_close(db);
    return sound;
}

int RestoreBackup(sqlite3 *db, const std::wstring &backupPath, const ProgressSteps *steps)
{
    sqlite3 *backup = OpenReadOnly(backupPath);
    if (!backup || CheckPhraseStore(backup) != StoreCheck::PhraseStore || !PassesQuickCheck(backup, steps)) {
        sqlite3_close(backup);
        return SQLITE_NOTADB;
    }
    int result = sqlite3_get_autocommit(db) ? CopyDatabase(db, backup, steps) : SQLITE_BUSY;
    sqlite3_close(backup);
    return result;
}

bool StoreChangedSinceBackup(const std::wstring &storePath, const BackupTime &now)
{
    std::vector<BackupFile> backups = ListBackups(storePath);
    if (backups.empty() || Later(backups.front().time, now))
        return true;
    WIN32_FILE_ATTRIBUTE_DATA store;
    SYSTEMTIME utc, local;
    if (!GetFileAttributesExW(storePath.c_str(), GetFileExInfoStandard, &store) ||
        !FileTimeToSystemTime(&store.ftLastWriteTime, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return true;
    // Names keep whole seconds: a write in the second the backup was named may have come after it.
    if (!Later(backups.front().time, BackupTimeOf(local)))
        return true;
    // A newest backup that cannot be read keeps nothing: the store is backed up again.
    long long pairs;
    return !ReadBackupPairs(backups.front().path, &pairs);
}

bool NewestBackupOlderThan(const std::wstring &storePath, const BackupTime &now, int minutes)
{
    // A backup dated after now (the clock was set wrong once) is not the newest: it would keep
    // every later one from being due.
    for (const BackupFile &backup : ListBackups(storePath))
        if (!Later(backup.time, now))
            return !Later(SecondsLater(backup.time, 60LL * minutes), now);
    return true;
}

int ThinBackups(const std::wstring &storePath, const BackupTime &now)
{
    std::vector<BackupFile> backups = ListBackups(storePath);
    std::vector<BackupTime> times;
    for (const BackupFile &backup : backups)
        times.push_back(backup.time);
    int deleted = 0;
    for (size_t index : BackupsToThin(times, now))
        deleted += DeleteFileW(backups[index].path.c_str()) ? 1 : 0;
    // Copies left half-made by a kill or a power loss, an hour old or more (a younger one may be
    // another copy of the program at work).
    std::wstring folder = BackupFolder(storePath);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\" + StemOf(storePath) + L"-*.db.partial*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        FILETIME nowTime;
        GetSystemTimeAsFileTime(&nowTime);
        ULARGE_INTEGER current = {{nowTime.dwLowDateTime, nowTime.dwHighDateTime}};
        do {
            ULARGE_INTEGER written = {{found.ftLastWriteTime.dwLowDateTime, found.ftLastWriteTime.dwHighDateTime}};
            if (current.QuadPart > written.QuadPart && current.QuadPart - written.QuadPart > 36000000000ULL)
                DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return deleted;
}

std::vector<size_t> BackupsToThin(const std::vector<BackupTime> &newestFirst, const BackupTime &today)
{
    std::vector<size_t> thinned;
    long long todayNumber = DayOf(today);
    long long lastKept = 0;
    bool anyKept = false;
    int daily = 0, weekly = 0, monthly = 0;
    for (size_t i = 0; i < newestFirst.size(); i++) {
        long long day = DayOf(newestFirst[i]);
        bool keep = false;
        if (day >= todayNumber - 1) {
            keep = true;
        } else if (daily < 12) {
            keep = !anyKept || day < lastKept;
            daily += keep ? 1 : 0;
        } else if (weekly < 10) {
            keep = !anyKept || IsoWeekOf(day) < IsoWeekOf(lastKept);
            weekly += keep ? 1 : 0;
        } else if (monthly < 9) {
            keep = !anyKept || MonthOf(day) < MonthOf(lastKept);
            monthly += keep ? 1 : 0;
        }
        if (keep) {
            lastKept = day;
            anyKept = true;
        } else {
            thinned.push_back(i);
        }
    }
    return thinned;
}
