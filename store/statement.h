// How every statement of the program is run: prepared, its values bound to its ? parameters
// (texts of any length and content, ids of 64 bits), stepped and finalized by an owner that never
// forgets; and how the statements that must agree are run together in one transaction that always
// ends. All functions here run on the thread that owns the connection; none of them keeps state.
#pragma once

#include <string>

#include <stddef.h>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// Result of RunStatement when the statement could not be prepared or its values bound (SQLite's
// own codes are >= 0).
constexpr int kNotPrepared = -1;

// Formats format into buffer (size units, terminator included). Understands %d (int), %lld
// (long long) and %s (const wchar_t *) only: ids, numbers and the statement's own fixed parts.
// Texts from the user or a file are bound to parameters, never formatted in. Returns false,
// leaving an empty buffer, when the text would not fit: a statement is never cut.
bool FormatStatement(wchar_t *buffer, size_t size, const wchar_t *format, ...);

// A prepared statement with its owner: finalized when the owner goes, on every path. Not copied.
struct Statement {
    sqlite3_stmt *handle = nullptr;   // null when nothing is prepared

    Statement() = default;
    // Prepares sql on db; handle stays null when it could not be (the cause is the connection's).
    Statement(sqlite3 *db, const wchar_t *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Finalizes what it held and prepares sql. SQLite's result: SQLITE_OK when prepared.
    int Prepare(sqlite3 *db, const wchar_t *sql);
    // Gives the statement up: the caller finalizes it.
    sqlite3_stmt *Release();
};

// Binds one value to parameter index (from 1): whole numbers (ids, times) as 64-bit integers,
// doubles as reals, texts whole as they are. A text is bound where it lies, so it must outlive
// the statement's steps. False when SQLite refused it (a text longer than it takes, say).
bool BindValue(sqlite3_stmt *statement, int index, long long value);
bool BindValue(sqlite3_stmt *statement, int index, int value);
bool BindValue(sqlite3_stmt *statement, int index, double value);
bool BindValue(sqlite3_stmt *statement, int index, const wchar_t *text);
bool BindValue(sqlite3_stmt *statement, int index, const std::wstring &text);

// Binds values to parameters 1, 2, ... in order; false when one was refused.
template <typename... Values>
bool BindValues([[maybe_unused]] sqlite3_stmt *statement, const Values &...values)
{
    [[maybe_unused]] int index = 0;
    return (BindValue(statement, ++index, values) && ...);
}

// Steps a prepared statement once: SQLite's result (100 row, 101 done, or a failure).
int StepStatement(sqlite3_stmt *statement);

// Prepares sql, binds values to its parameters in order, steps it once and finalizes it. Returns
// the step's result (100 row, 101 done, ...) or kNotPrepared when it could not be prepared or a
// value could not be bound, in which case nothing ran.
template <typename... Values>
int RunStatement(sqlite3 *db, const wchar_t *sql, const Values &...values)
{
    Statement statement(db, sql);
    if (!statement.handle || !BindValues(statement.handle, values...))
        return kNotPrepared;
    return StepStatement(statement.handle);
}

// The text of a column of the current row; an empty text for SQL NULL.
const wchar_t *ColumnText(sqlite3_stmt *statement, int column);

// Copies column 0 of the statement's next row into text (size units). True when a row came;
// text is empty otherwise.
bool StepToFirstText(sqlite3_stmt *statement, wchar_t *text, size_t size);

// Runs a query with values bound to its parameters and copies column 0 of its first row into
// text (size units). Returns true when a row came back; text is empty otherwise.
template <typename... Values>
bool QueryFirstText(sqlite3 *db, const wchar_t *sql, wchar_t *text, size_t size, const Values &...values)
{
    text[0] = 0;
    Statement statement(db, sql);
    return statement.handle && BindValues(statement.handle, values...) &&
           StepToFirstText(statement.handle, text, size);
}

// Whether the store has a table of that name (as SQLite matches names: case ignored). Returns
// false, leaving *exists alone, when the schema could not be read.
bool StoreHasTable(sqlite3 *db, const wchar_t *name, bool *exists);

// Runs write inside one transaction: BEGIN IMMEDIATE, write, COMMIT. The write lock is taken
// before anything is written, so a store held by another program is waited for once, for the
// whole action. write returns false when one of its statements failed.
// Returns SQLITE_OK when everything write did is in the store. Otherwise nothing of it is, the
// connection is in no transaction, and the result says why: SQLITE_BUSY (another program holds
// the store), SQLITE_FULL, SQLITE_READONLY, or another of SQLite's primary codes. A connection
// already inside a transaction gets SQLITE_MISUSE and nothing runs.
int RunWriteTransaction(sqlite3 *db, const std::function<bool()> &write);

// Runs read inside one read transaction: the queries it runs all see one state of the file,
// whatever other connections do meanwhile. On a
// connection already inside a transaction, read runs in that one. read returns false when one of
// its statements failed. Returns SQLITE_OK when read ran to its end; otherwise SQLite's primary
// code for why (the transaction could not begin: SQLITE_BUSY, say), and the connection is in the
// transaction it was in before.
int RunReadTransaction(sqlite3 *db, const std::function<bool()> &read);

// The primary code of the connection's last failure, never SQLITE_OK; a failure that left none
// (a statement too long to build, say) is a plain error.
int LastFailure(sqlite3 *db);

// A path as SQLite takes it (UTF-8), and the path of the open database's main file (empty for an
// in-memory one).
std::string Utf8Path(const std::wstring &path);
std::wstring StoreFilePath(sqlite3 *db);
