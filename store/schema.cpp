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

// Steps query once: its first step's result, or the prepare's failure (reading the schema while
// another program holds the file fails there, with SQLITE_BUSY).
static int FirstStep(Statement *query, sqlite3 *db, const wchar_t *sql)
{
    int result = query->Prepare(db, sql);
    return result == SQLITE_OK ? sqlite3_step(query->handle) : result;
}

StoreCheck CheckPhraseStore(sqlite3 *db)
{
    Statement tables;
    int step = FirstStep(&tables, db, L"SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND "
                                      L"upper(name) IN ('CATEGORY','LANGUAGE','PHRASE')");
    if (step == SQLITE_BUSY || step == SQLITE_LOCKED)
        return StoreCheck::Locked;
    if (step != SQLITE_ROW || sqlite3_column_int(tables.handle, 0) != 3)
        return StoreCheck::NotAStore;
    // Its first row is enough to tell a table SQLite can read.
    Statement first;
    step = FirstStep(&first, db, L"SELECT 1 FROM PHRASE LIMIT 1");
    if (step == SQLITE_BUSY || step == SQLITE_LOCKED)
        return StoreCheck::Locked;
    return step == SQLITE_ROW || step == SQLITE_DONE ? StoreCheck::PhraseStore : StoreCheck::Unreadable;
}

bool StoreHeldNow(sqlite3 *db)
{
    sqlite3_busy_timeout(db, 0);
    int result;
    {
        Statement schema;
        result = FirstStep(&schema, db, L"SELECT COUNT(*) FROM sqlite_master");
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    return result == SQLITE_BUSY || result == SQLITE_LOCKED;
}
