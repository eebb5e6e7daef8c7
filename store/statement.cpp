// Statement formatting for ids, the statement owner, binding, and the transactions every read and write of the store runs in.
#include "store/statement.h"

#include <windows.h>
#include <stdarg.h>
#include <string.h>
#include <wchar.h>

#include "sqlite3.h"
#include "store/text.h"

static bool Append(wchar_t *buffer, size_t size, size_t *used, const wchar_t *text, size_t length)
{
    // The extra unit keeps room for the terminator written last: size 10, used 7 and length 2 give
    // 10, which fits and leaves index 9 for it.
    if (*used + length + 1 > size)
        return false;
    wmemcpy(buffer + *used, text, length);
    *used += length;
    return true;
}

bool FormatStatement(wchar_t *buffer, size_t size, const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    size_t used = 0;
    bool fits = size > 0;
    for (const wchar_t *p = format; fits && *p != 0; p++) {
        // %lld is tested before %d so that its l's are not copied as text, and each test stops at
        // the first unit that differs, so a % at the end of format never reads past the
        // terminator.
        if (p[0] == L'%' && p[1] == L'l' && p[2] == L'l' && p[3] == L'd') {
            wchar_t digits[24];
            // 24 units hold the longest long long, 20 characters with its sign, so the count is
            // never cut.
            int length = _snwprintf(digits, 24, L"%lld", va_arg(args, long long));
            fits = Append(buffer, size, &used, digits, static_cast<size_t>(length));
            p += 3;
        } else if (p[0] == L'%' && p[1] == L'd') {
            wchar_t digits[16];
            int length = _snwprintf(digits, 16, L"%d", va_arg(args, int));
            fits = Append(buffer, size, &used, digits, static_cast<size_t>(length));
            p++;
        } else if (p[0] == L'%' && p[1] == L's') {
            const wchar_t *text = va_arg(args, const wchar_t *);
            fits = Append(buffer, size, &used, text, wcslen(text));
            p++;
        } else {
            // Any other unit is copied as it is, including a lone % or an unknown one such as %x.
            fits = Append(buffer, size, &used, p, 1);
        }
    }
    va_end(args);
    // With size 0, fits was false from the start and nothing at all is written.
    if (size > 0)
        buffer[fits ? used : 0] = 0;
    return fits;
}

Statement::Statement(sqlite3 *db, const wchar_t *sql)
{
    Prepare(db, sql);
}

Statement::~Statement()
{
    sqlite3_finalize(handle);
}

int Statement::Prepare(sqlite3 *db, const wchar_t *sql)
{
    // Finalizing a null handle does nothing, so a first Prepare and a later one take the same
    // path.
    sqlite3_finalize(handle);
    handle = nullptr;
    int result = sqlite3_prepare16_v2(db, sql, -1, &handle, nullptr);
    // A statement that failed may still have been made half-way.
    if (result != SQLITE_OK) {
        sqlite3_finalize(handle);
        handle = nullptr;
    }
    return result;
}

sqlite3_stmt *Statement::Release()
{
    sqlite3_stmt *released = handle;
    handle = nullptr;
    return released;
}

bool BindValue(sqlite3_stmt *statement, int index, long long value)
{
    return sqlite3_bind_int64(statement, index, value) == SQLITE_OK;
}

bool BindValue(sqlite3_stmt *statement, int index, int value)
{
    // Without this overload an int would match the long long and double ones equally and not
    // compile; it binds as a 64-bit integer, as an id does.
    return sqlite3_bind_int64(statement, index, value) == SQLITE_OK;
}

bool BindValue(sqlite3_stmt *statement, int index, double value)
{
    return sqlite3_bind_double(statement, index, value) == SQLITE_OK;
}

bool BindValue(sqlite3_stmt *statement, int index, const wchar_t *text)
{
    return sqlite3_bind_text16(statement, index, text, -1, SQLITE_STATIC) == SQLITE_OK;
}

bool BindValue(sqlite3_stmt *statement, int index, const std::wstring &text)
{
    // A length in bytes that does not fit an int is more than SQLite takes anyway.
    if (text.size() > 0x3FFFFFFF)
        return false;
    // The length is given in bytes, so a text with a zero unit inside is bound whole: 3 units with
    // a zero in the middle are 6 bytes, all bound.
    return sqlite3_bind_text16(statement, index, text.c_str(), static_cast<int>(text.size() * sizeof(wchar_t)),
                               SQLITE_STATIC) == SQLITE_OK;
}

int StepStatement(sqlite3_stmt *statement)
{
    return sqlite3_step(statement);
}

const wchar_t *ColumnText(sqlite3_stmt *statement, int column)
{
    const void *text = sqlite3_column_text16(statement, column);
    return text ? static_cast<const wchar_t *>(text) : L"";
}

bool StepToFirstText(sqlite3_stmt *statement, wchar_t *text, size_t size)
{
    text[0] = 0;
    bool found = sqlite3_step(statement) == SQLITE_ROW;
    if (found)
        CopyBounded(text, ColumnText(statement, 0), size);
    return found;
}

bool StoreHasTable(sqlite3 *db, const wchar_t *name, bool *exists)
{
    wchar_t found[16];
    // The count comes back as text, "0" when no table matches, so its first unit settles it.
    if (!QueryFirstText(db, L"SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND upper(name)=upper(?)", found,
                        16, name))
        return false;
    *exists = found[0] != L'0';
    return true;
}

int LastFailure(sqlite3 *db)
{
    // The mask turns an extended code into its primary one: SQLITE_BUSY_SNAPSHOT, 517, becomes
    // SQLITE_BUSY, 5.
    int code = sqlite3_errcode(db) & 0xFF;
    return code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_ERROR : code;
}

int RunWriteTransaction(sqlite3 *db, const std::function<bool()> &write)
{
    // SQLite refuses a BEGIN inside an open transaction, so none is tried.
    if (!sqlite3_get_autocommit(db))
        return SQLITE_MISUSE;
    if (RunStatement(db, L"BEGIN IMMEDIATE") != SQLITE_DONE)
        return LastFailure(db);
    int result = SQLITE_OK;
    // LastFailure reads the connection's latest error, so if a statement ran successfully after
    // the one that failed, the result falls back to SQLITE_ERROR.
    if (!write())
        result = LastFailure(db);
    else if (RunStatement(db, L"COMMIT") != SQLITE_DONE)
        result = LastFailure(db);
    // A COMMIT that timed out waiting for a reader leaves the transaction open; one that failed
    // on a full disk may have ended it already.
    if (result != SQLITE_OK && !sqlite3_get_autocommit(db))
        RunStatement(db, L"ROLLBACK");
    return result;
}

int RunReadTransaction(sqlite3 *db, const std::function<bool()> &read)
{
    // Beginning or rolling back here would end the caller's transaction, so read joins it instead.
    if (!sqlite3_get_autocommit(db))
        return read() ? SQLITE_OK : LastFailure(db);
    // Deferred: the file's shared lock is taken by the first query, waiting as any query waits.
    if (RunStatement(db, L"BEGIN") != SQLITE_DONE)
        return LastFailure(db);
    int result = read() ? SQLITE_OK : LastFailure(db);
    // Nothing was written in it: ending it only lets go of the file's lock.
    if (!sqlite3_get_autocommit(db))
        RunStatement(db, L"ROLLBACK");
    return result;
}

std::string Utf8Path(const std::wstring &path)
{
    // This first call only measures, and with -1 the count includes the terminator, so L"ab" gives
    // 3.
    int units = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // At least one unit, so &utf8[0] is valid even when measuring failed and gave 0.
    std::string utf8(static_cast<size_t>(units > 0 ? units : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, &utf8[0], units, nullptr, nullptr);
    // Drops the terminator that the count included.
    utf8.resize(strlen(utf8.c_str()));
    return utf8;
}

std::wstring StoreFilePath(sqlite3 *db)
{
    // SQLite gives an empty name for an in-memory or temporary database, and that comes back as an
    // empty path.
    const char *name = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!name || !*name)
        return std::wstring();
    int units = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
    std::wstring path(static_cast<size_t>(units > 0 ? units : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name, -1, &path[0], units);
    path.resize(wcslen(path.c_str()));
    return path;
}
