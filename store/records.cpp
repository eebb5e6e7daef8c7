// Record operations of the phrase store: get-or-create, insert, update, copy, move, delete, swap.
// Every value is bound to its statement, so texts are stored whole whatever they hold.
#include <windows.h>

#include "sqlite3.h"
#include "store/phrase_store.h"
#include "store/statement.h"
#include "store/text.h"

namespace {

// Finds the ID a query's first row gives: *id is 0 when no row came. False when the store could
// not be read.
template <typename... Values>
bool FindId(sqlite3 *db, const wchar_t *sql, RecordId *id, const Values &...values)
{
    *id = 0;
    Statement statement(db, sql);
    // The values are bound in order to ?1, ?2 and so on. A prepare or bind failure counts as a
    // store that could not be read.
    if (!statement.handle || !BindValues(statement.handle, values...))
        return false;
    int step = sqlite3_step(statement.handle);
    if (step == SQLITE_ROW)
        *id = sqlite3_column_int64(statement.handle, 0);
    // Only the first row is read. SQLITE_DONE means no row, so the id stays 0 and the result is
    // still true. Any other step is a failure.
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

// Runs an insert; the new row's ID, or 0.
template <typename... Values>
RecordId InsertRow(sqlite3 *db, const wchar_t *sql, const Values &...values)
{
    // The statement must run to SQLITE_DONE. An insert that stopped earlier gives no row id.
    if (RunStatement(db, sql, values...) != SQLITE_DONE)
        return 0;
    return sqlite3_last_insert_rowid(db);
}

// True also when the statement matched no row: an UPDATE or DELETE of a missing id still ends with
// SQLITE_DONE.
template <typename... Values>
bool RunToEnd(sqlite3 *db, const wchar_t *sql, const Values &...values)
{
    return RunStatement(db, sql, values...) == SQLITE_DONE;
}

}  // namespace

RecordId GetOrCreateCategory(sqlite3 *db, const wchar_t *description)
{
    RecordId id = 0;
    // A store that could not be read returns 0 without inserting, so a failed lookup never adds a
    // second row with the same key.
    if (!FindId(db, L"SELECT ID FROM CATEGORY WHERE DESCRIPTION=?", &id, description))
        return 0;
    return id != 0 ? id : InsertRow(db, L"INSERT INTO CATEGORY (DESCRIPTION) VALUES (?)", description);
}

RecordId GetOrCreateLanguage(sqlite3 *db, const wchar_t *code, const wchar_t *description)
{
    RecordId id = 0;
    if (!FindId(db, L"SELECT ID FROM LANGUAGE WHERE CODE=?", &id, code))
        return 0;
    // The description is used only for a new row. A language found by its code keeps the
    // description it has.
    return id != 0 ? id : InsertRow(db, L"INSERT INTO LANGUAGE (CODE,DESCRIPTION) VALUES (?,?)", code, description);
}

RecordId InsertPhrase(sqlite3 *db, RecordId categoryId, RecordId sourceLanguageId, RecordId targetLanguageId,
                      const wchar_t *source, const wchar_t *target)
{
    return InsertRow(db,
                     L"INSERT INTO PHRASE (CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET) VALUES (?,?,?,?,?)",
                     categoryId, sourceLanguageId, targetLanguageId, source, target);
}

bool BeginPhraseInserts(sqlite3 *db, PhraseInserter *inserter)
{
    // The SQL and the order of the columns are the same as in InsertPhrase, so rows stored either
    // way are alike.
    return inserter->statement.Prepare(db, L"INSERT INTO PHRASE (CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET) "
                                           L"VALUES (?,?,?,?,?)") == SQLITE_OK;
}

RecordId InsertPhraseWith(PhraseInserter *inserter, RecordId categoryId, RecordId sourceLanguageId,
                          RecordId targetLanguageId, const wchar_t *source, const wchar_t *target)
{
    sqlite3_stmt *statement = inserter->statement.handle;
    // The reset lets the statement run again after the previous row's step. Clearing the bindings
    // afterwards leaves no value of this row for the next one.
    sqlite3_reset(statement);
    bool bound = BindValues(statement, categoryId, sourceLanguageId, targetLanguageId, source, target);
    // The inserter keeps no connection, so the row id is read through the statement's own
    // connection.
    RecordId id = bound && sqlite3_step(statement) == SQLITE_DONE ? sqlite3_last_insert_rowid(sqlite3_db_handle(statement)) : 0;
    sqlite3_clear_bindings(statement);
    return id;
}

void EndPhraseInserts(PhraseInserter *inserter)
{
    // Release takes the handle from the Statement, so it is finalized here once and not again when
    // the inserter goes.
    sqlite3_finalize(inserter->statement.Release());
}

bool UpdatePhrase(sqlite3 *db, RecordId phraseId, RecordId sourceLanguageId, RecordId targetLanguageId,
                  const wchar_t *source, const wchar_t *target)
{
    return RunToEnd(db, L"UPDATE PHRASE SET SLANGUAGEID=?,TLANGUAGEID=?,SOURCE=?,TARGET=? WHERE ID=?",
                    sourceLanguageId, targetLanguageId, source, target, phraseId);
}

bool UpdateCategory(sqlite3 *db, RecordId categoryId, const wchar_t *description)
{
    return RunToEnd(db, L"UPDATE CATEGORY SET DESCRIPTION=? WHERE ID=?", description, categoryId);
}

bool UpdateLanguage(sqlite3 *db, RecordId languageId, const wchar_t *code, const wchar_t *description)
{
    return RunToEnd(db, L"UPDATE LANGUAGE SET CODE=?,DESCRIPTION=? WHERE ID=?", code, description, languageId);
}

static void CopyColumn(sqlite3_stmt *statement, int column, wchar_t *text)
{
    // Each text is cut to fit a 128-unit field of PhraseLanguages.
    CopyBounded(text, ColumnText(statement, column), 128);
}

bool ReadPhraseLanguages(sqlite3 *db, RecordId phraseId, PhraseLanguages *languages)
{
    // Each ON names the other join's alias; SQLite applies both terms to the whole inner join,
    // so S is the source language and T the target language.
    Statement statement(db, L"SELECT S.CODE,T.CODE,S.DESCRIPTION,T.DESCRIPTION FROM PHRASE P "
                            L"JOIN LANGUAGE S ON P.TLANGUAGEID=T.ID JOIN LANGUAGE T ON P.SLANGUAGEID=S.ID "
                            L"WHERE P.ID=?");
    // A missing pair, or a language id that matches no LANGUAGE row, gives no row from the inner
    // joins. The call then returns false before anything is copied into languages.
    if (!statement.handle || !BindValues(statement.handle, phraseId) || sqlite3_step(statement.handle) != SQLITE_ROW)
        return false;
    CopyColumn(statement.handle, 0, languages->sourceCode);
    CopyColumn(statement.handle, 1, languages->targetCode);
    CopyColumn(statement.handle, 2, languages->sourceDescription);
    CopyColumn(statement.handle, 3, languages->targetDescription);
    return true;
}

void GetPhraseLanguageCodes(sqlite3 *db, RecordId phraseId, wchar_t *sourceCode, wchar_t *targetCode)
{
    // The codes are read into a local first, so the caller's buffers stay untouched when the read
    // fails.
    PhraseLanguages languages;
    if (!ReadPhraseLanguages(db, phraseId, &languages))
        return;
    if (sourceCode)
        CopyBounded(sourceCode, languages.sourceCode, 128);
    if (targetCode)
        CopyBounded(targetCode, languages.targetCode, 128);
}

bool DeletePhrase(sqlite3 *db, RecordId phraseId, RecordId)
{
    return RunToEnd(db, L"DELETE FROM PHRASE WHERE ID=?", phraseId);
}

// Inside the caller's transaction, so a statement that fails undoes the ones before it too.
bool DeleteLanguage(sqlite3 *db, RecordId languageId, RecordId)
{
    // The && stops at the first failing statement. A pair with the language on either side is
    // removed: a pair with source 3 and target 5 goes, when 3 is deleted, by the third statement.
    return RunToEnd(db, L"DELETE FROM LANGUAGE WHERE ID=?", languageId) &&
           RunToEnd(db, L"DELETE FROM PHRASE WHERE TLANGUAGEID=?", languageId) &&
           RunToEnd(db, L"DELETE FROM PHRASE WHERE SLANGUAGEID=?", languageId);
}

bool DeleteCategory(sqlite3 *db, RecordId categoryId, RecordId)
{
    return RunToEnd(db, L"DELETE FROM CATEGORY WHERE ID=?", categoryId) &&
           RunToEnd(db, L"DELETE FROM PHRASE WHERE CATEGORYID=?", categoryId);
}

bool MovePhrase(sqlite3 *db, RecordId phraseId, RecordId categoryId)
{
    // The category id is stored as given, whether or not such a category exists.
    return RunToEnd(db, L"UPDATE PHRASE SET CATEGORYID=? WHERE ID=?", categoryId, phraseId);
}

bool CopyPhrase(sqlite3 *db, RecordId phraseId, RecordId categoryId)
{
    // The category is bound to the first ? and the pair to the second. A missing pair selects no
    // row, so nothing is inserted and the call is still true.
    return RunToEnd(db,
                    L"INSERT INTO PHRASE (CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET) "
                    L"SELECT ?,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET FROM PHRASE WHERE ID=?",
                    categoryId, phraseId);
}

bool SwapLanguages(sqlite3 *db, RecordId categoryId)
{
    // Every right-hand side of an UPDATE reads the row's old values, so the sides are exchanged.
    const wchar_t *all = L"UPDATE PHRASE SET SLANGUAGEID=TLANGUAGEID, TLANGUAGEID=SLANGUAGEID, "
                         L"SOURCE=TARGET, TARGET=SOURCE";
    // An id of 0 or below swaps every pair. A positive id adds the WHERE clause and binds it.
    if (categoryId <= 0)
        return RunToEnd(db, all);
    return RunToEnd(db, (std::wstring(all) + L" WHERE CATEGORYID=?").c_str(), categoryId);
}

bool SwapLanguagesOfNoCategory(sqlite3 *db)
{
    // This takes pairs whose category is NULL or names no CATEGORY row, such as those left by a
    // category deleted outside this program.
    return RunToEnd(db, L"UPDATE PHRASE SET SLANGUAGEID=TLANGUAGEID, TLANGUAGEID=SLANGUAGEID, SOURCE=TARGET, "
                        L"TARGET=SOURCE WHERE CATEGORYID IS NULL OR CATEGORYID NOT IN (SELECT ID FROM CATEGORY)");
}

int RunOnRows(sqlite3 *db, const std::vector<long long> &ids, RowOperation operation, RecordId extra)
{
    // Nothing to do takes no lock.
    if (ids.empty())
        return SQLITE_OK;
    // The lambda stops at the first id whose operation fails and returns false.
    // RunWriteTransaction then reports SQLite's code, with none of the ids changed.
    return RunWriteTransaction(db, [&] {
        for (long long id : ids) {
            if (!operation(db, id, extra))
                return false;
        }
        return true;
    });
}
