/*
 * Checks whether the REVIEW and REVIEWLOG tables exist in the form the review expects, creates
 * them with their indexes and a delete trigger on PHRASE, and keeps that trigger present exactly
 * when both tables are ours. kTables describes each table's columns. CheckTable compares SQLite's
 * table_info against that description, and CheckBoth applies it to both tables. CheckReviewTables
 * and RepairReviewTables run the check inside a read transaction. CreateReviewTables opens no
 * transaction of its own; RepairReviewTables calls it inside a write transaction.
 */
#include "review/review_tables.h"

#include <cwctype>
#include <string>

#include "sqlite3.h"
#include "store/statement.h"

namespace {

struct Column {
    const wchar_t *name, *type;
    bool key;   // the INTEGER PRIMARY KEY
};

struct TableForm {
    const wchar_t *name;
    const wchar_t *create;
    // Both tables have exactly seven columns; the bound of 7 in CheckTable's matched array and
    // loop depends on this count.
    Column columns[7];
};

const TableForm kTables[] = {
    {L"REVIEW",
     L"CREATE TABLE REVIEW(PHRASEID INTEGER PRIMARY KEY, STABILITY REAL, DIFFICULTY REAL, DUE INTEGER, "
     L"LAST INTEGER, REPS INTEGER, LAPSES INTEGER)",
     {{L"PHRASEID", L"INTEGER", true},
      {L"STABILITY", L"REAL", false},
      {L"DIFFICULTY", L"REAL", false},
      {L"DUE", L"INTEGER", false},
      {L"LAST", L"INTEGER", false},
      {L"REPS", L"INTEGER", false},
      {L"LAPSES", L"INTEGER", false}}},
    {L"REVIEWLOG",
     L"CREATE TABLE REVIEWLOG(ID INTEGER PRIMARY KEY, PHRASEID INTEGER, TIME INTEGER, RATING INTEGER, "
     L"ELAPSED REAL, STABILITY REAL, DIFFICULTY REAL)",
     {{L"ID", L"INTEGER", true},
      {L"PHRASEID", L"INTEGER", false},
      {L"TIME", L"INTEGER", false},
      {L"RATING", L"INTEGER", false},
      {L"ELAPSED", L"REAL", false},
      {L"STABILITY", L"REAL", false},
      {L"DIFFICULTY", L"REAL", false}}},
};

const wchar_t *const kIndexes[] = {
    L"CREATE INDEX IF NOT EXISTS REVIEW_DUE ON REVIEW(DUE)",
    L"CREATE INDEX IF NOT EXISTS REVIEWLOG_PHRASE ON REVIEWLOG(PHRASEID,TIME)",
    L"CREATE INDEX IF NOT EXISTS REVIEWLOG_TIME ON REVIEWLOG(TIME)",
};

// Deleting a pair (alone, with its category or with its language) takes its review state with
// it: SQLite may give a deleted pair's id to the next new one, which must start out new.
const wchar_t kTriggerName[] = L"REVIEW_FORGET_DELETED_PAIR";
const wchar_t kCreateTrigger[] =
    L"CREATE TRIGGER IF NOT EXISTS REVIEW_FORGET_DELETED_PAIR AFTER DELETE ON PHRASE BEGIN "
    L"DELETE FROM REVIEW WHERE PHRASEID=OLD.ID; DELETE FROM REVIEWLOG WHERE PHRASEID=OLD.ID; END";

// Compares a and b unit by unit after towupper, once their lengths agree: "integer" matches
// "INTEGER", but "INT" does not.
bool SameName(const std::wstring &a, const wchar_t *b)
{
    size_t length = wcslen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; i++)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}

// Whether sqlite_master has an entry of type and name (any case).
int HasEntry(sqlite3 *db, const wchar_t *type, const wchar_t *name, bool *found)
{
    // SQLite's upper folds ASCII letters only, so names differing in other letters' case are not
    // matched here.
    Statement statement(db, L"SELECT 1 FROM sqlite_master WHERE type=? AND upper(name)=upper(?)");
    if (!statement.handle || !BindValues(statement.handle, type, name))
        return LastFailure(db);
    int step = sqlite3_step(statement.handle);
    *found = step == SQLITE_ROW;
    // Any step result other than a row or done is a failure, and found is then false.
    return step == SQLITE_ROW || step == SQLITE_DONE ? SQLITE_OK : LastFailure(db);
}

// Whether the table is there (present) and, when it is, in the form the review reads and writes:
// every column there with its type, the key column the table's only primary key, and no other
// column that a row written without it would fail on. Anything else of the name (a view, say) is
// foreign.
int CheckTable(sqlite3 *db, const TableForm &form, bool *present)
{
    *present = false;
    bool other = false;
    int result = HasEntry(db, L"table", form.name, present);
    // A view is looked for only when no table of the name exists.
    if (result == SQLITE_OK && !*present)
        result = HasEntry(db, L"view", form.name, &other);
    if (result != SQLITE_OK)
        return result;
    if (other)
        return kForeignReviewTables;
    if (!*present)
        return SQLITE_OK;

    Statement columns(db, (std::wstring(L"PRAGMA table_info(") + form.name + L")").c_str());
    if (!columns.handle)
        return LastFailure(db);
    sqlite3_stmt *statement = columns.handle;
    // A column is marked only by a table_info row of its name; a column the table lacks stays
    // false and makes the table foreign.
    bool matched[7] = {};
    bool foreign = false;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        std::wstring name = ColumnText(statement, 1), type = ColumnText(statement, 2);
        bool notNull = sqlite3_column_int(statement, 3) != 0;
        bool noDefault = sqlite3_column_type(statement, 4) == SQLITE_NULL;
        bool key = sqlite3_column_int(statement, 5) != 0;
        bool known = false;
        for (int i = 0; i < 7; i++) {
            if (!SameName(name, form.columns[i].name))
                continue;
            known = true;
            // The declared type is compared whole, so a column declared INT or INTEGER(8)
            // mismatches. A composite key gives a second column a nonzero pk, which then
            // mismatches here or, if unknown, is caught below.
            matched[i] = SameName(type, form.columns[i].type) && key == form.columns[i].key;
        }
        // An unknown column is tolerated only when it is outside the key and nullable or
        // defaulted: an extra NOTE TEXT passes, while NOTE TEXT NOT NULL with no default makes the
        // table foreign.
        if (!known && (key || (notNull && noDefault)))
            foreign = true;
    }
    if (step != SQLITE_DONE)
        return LastFailure(db);
    for (bool column : matched)
        foreign = foreign || !column;
    return foreign ? kForeignReviewTables : SQLITE_OK;
}

// Both tables' presence; SQLITE_OK, kForeignReviewTables or SQLite's code.
int CheckBoth(sqlite3 *db, bool *review, bool *log)
{
    int result = CheckTable(db, kTables[0], review);
    // REVIEWLOG is still checked when REVIEW is foreign, so log is filled in. The first table's
    // failure or foreign result takes precedence over the second's.
    int other = result == SQLITE_OK || result == kForeignReviewTables ? CheckTable(db, kTables[1], log) : result;
    if (result == SQLITE_OK)
        result = other;
    return result;
}

}  // namespace

int CheckReviewTables(sqlite3 *db, bool *present)
{
    bool review = false, log = false;
    int result = SQLITE_OK;
    int read = RunReadTransaction(db, [&] {
        result = CheckBoth(db, &review, &log);
        return result == SQLITE_OK || result == kForeignReviewTables;
    });
    // The read transaction's own code is reported only when the check itself found nothing.
    if (result == SQLITE_OK)
        result = read;
    *present = result == SQLITE_OK && review && log;
    return result;
}

int CreateReviewTables(sqlite3 *db)
{
    bool present[2] = {};
    int result = CheckBoth(db, &present[0], &present[1]);
    if (result != SQLITE_OK)
        return result;
    // Only missing tables are created; a table already present in our form keeps its rows.
    for (int i = 0; i < 2; i++)
        if (!present[i] && RunStatement(db, kTables[i].create) != SQLITE_DONE)
            return LastFailure(db);
    // The indexes and the trigger use IF NOT EXISTS, so running this again over complete tables
    // changes nothing.
    for (const wchar_t *sql : kIndexes)
        if (RunStatement(db, sql) != SQLITE_DONE)
            return LastFailure(db);
    return RunStatement(db, kCreateTrigger) == SQLITE_DONE ? SQLITE_OK : LastFailure(db);
}

int RepairReviewTables(sqlite3 *db)
{
    bool review = false, log = false, trigger = false;
    int result = SQLITE_OK;
    int read = RunReadTransaction(db, [&] {
        result = CheckBoth(db, &review, &log);
        if (result == SQLITE_OK || result == kForeignReviewTables) {
            int found = HasEntry(db, L"trigger", kTriggerName, &trigger);
            if (found != SQLITE_OK)
                result = found;
        }
        return result == SQLITE_OK || result == kForeignReviewTables;
    });
    if (result == SQLITE_OK)
        result = read;
    if (result != SQLITE_OK && result != kForeignReviewTables)
        return result;
    // Foreign tables keep no trigger of ours: its statements may fail on them.
    bool wanted = result == SQLITE_OK && review && log;
    // One table without the other, for example REVIEWLOG dropped, means the missing one is created
    // along with the trigger. Both absent with a trigger left over means the trigger is dropped,
    // since its deletes would fail on tables that are not there.
    bool createTables = result == SQLITE_OK && review != log;
    if (!createTables && trigger == wanted)
        return result;
    int written = RunWriteTransaction(db, [&] {
        if (createTables || wanted)
            return CreateReviewTables(db) == SQLITE_OK;
        return RunStatement(db, (std::wstring(L"DROP TRIGGER IF EXISTS ") + kTriggerName).c_str()) == SQLITE_DONE;
    });
    // After a successful write, the check's result is returned, so kForeignReviewTables still
    // reaches the caller.
    return written == SQLITE_OK ? result : written;
}
