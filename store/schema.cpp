// Opening a phrase store, and creating a new one with its schema and default languages.
#include <windows.h>

#include "sqlite3.h"
#include "store/phrase_store.h"
#include "store/statement.h"
#include "store/text.h"

sqlite3 *OpenPhraseStore(const wchar_t *path, bool createNew, int *failure)
{
    int unused = SQLITE_OK;
    if (!failure)
        failure = &unused;
    *failure = SQLITE_OK;
    wchar_t file[MAX_PATH];
    CopyBounded(file, path, MAX_PATH);
    bool existed = GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES;
    if (createNew && existed) {
        *failure = SQLITE_CANTOPEN;
        return nullptr;
    }

    sqlite3 *db = OpenStoreConnection(file);
    if (!db) {
        *failure = SQLITE_CANTOPEN;
        return nullptr;
    }
    if (existed) {
        // The program starts on its last store: waiting here for another program's lock would
        // keep its window from coming for as long.
        sqlite3_busy_timeout(db, 0);
        StoreCheck check = CheckPhraseStore(db);
        sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
        if (check != StoreCheck::NotAStore)
            return db;
        sqlite3_close(db);
        return nullptr;
    }

    // A store that could not be made whole (a full disk, a folder that cannot be written) is not
    // left behind: an empty file would be refused as no phrase store from then on.
    int created = RunWriteTransaction(db, [db] {
        return RunStatement(db, L"CREATE TABLE CATEGORY(ID INTEGER PRIMARY KEY ASC, DESCRIPTION TEXT)") == SQLITE_DONE &&
               RunStatement(db, L"CREATE TABLE LANGUAGE(ID INTEGER PRIMARY KEY ASC, CODE TEXT, DESCRIPTION TEXT)") ==
                   SQLITE_DONE &&
               RunStatement(db, L"CREATE TABLE PHRASE(ID INTEGER PRIMARY KEY ASC, CATEGORYID INTEGER, "
                                L"SLANGUAGEID INTEGER, TLANGUAGEID INTEGER, SOURCE TEXT, TARGET TEXT)") == SQLITE_DONE &&
               GetOrCreateLanguage(db, L"en", L"English") != 0 && GetOrCreateLanguage(db, L"es", L"Espa\u00F1ol") != 0;
    });
    if (created != SQLITE_OK) {
        sqlite3_close(db);
        DeleteFileW(file);
        *failure = created;
        return nullptr;
    }
    return db;
}

sqlite3 *OpenStoreConnection(const wchar_t *path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open16(path, &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // Without a timeout a statement fails at once while another connection holds the lock, and
    // an import's commit would be lost to any reader that happens to be open.
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    return db;
}

StoreCheck CheckPhraseStore(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    int step = sqlite3_prepare16_v2(db, L"SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND "
                                        L"upper(name) IN ('CATEGORY','LANGUAGE','PHRASE')",
                                    -1, &statement, nullptr);
    if (step == SQLITE_OK)
        step = sqlite3_step(statement);
    else
        step = sqlite3_errcode(db);
    bool tables = step == SQLITE_ROW && sqlite3_column_int(statement, 0) == 3;
    sqlite3_finalize(statement);
    if (step == SQLITE_BUSY || step == SQLITE_LOCKED)
        return StoreCheck::Locked;
    if (!tables)
        return StoreCheck::NotAStore;
    // Its first row is enough to tell a table SQLite can read.
    statement = nullptr;
    step = sqlite3_prepare16_v2(db, L"SELECT 1 FROM PHRASE LIMIT 1", -1, &statement, nullptr);
    step = step == SQLITE_OK ? sqlite3_step(statement) : sqlite3_errcode(db);
    sqlite3_finalize(statement);
    if (step == SQLITE_BUSY || step == SQLITE_LOCKED)
        return StoreCheck::Locked;
    return step == SQLITE_ROW || step == SQLITE_DONE ? StoreCheck::PhraseStore : StoreCheck::Unreadable;
}

bool StoreHeldNow(sqlite3 *db)
{
    sqlite3_busy_timeout(db, 0);
    sqlite3_stmt *statement = nullptr;
    int result = sqlite3_prepare16_v2(db, L"SELECT COUNT(*) FROM sqlite_master", -1, &statement, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_step(statement);
    sqlite3_finalize(statement);
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    return result == SQLITE_BUSY || result == SQLITE_LOCKED;
}
