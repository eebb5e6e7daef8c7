// The phrase store: a SQLite file with the tables CATEGORY, LANGUAGE and PHRASE, and every
// operation that changes it. All operations take the open connection first, run on the thread
// that owns it, keep no state and report failure only through their result (0 as an id, false).
// The operations that write run inside the caller's RunWriteTransaction (store/statement.h), which
// says what became of them all together.
#pragma once

#include <vector>
#include "store/statement.h"

struct sqlite3;

// A record's ID as SQLite keeps it: 64 bits, so that a pair another program stored with a large ID
// is never taken for another.
typedef long long RecordId;

// Opens the database at path (only its first 259 characters are used). A missing file is created
// with the three tables and the languages en/English and es/Español. With createNew set the call
// fails when anything exists at the path and leaves it untouched. Returns null when nothing could
// be opened, or a new store could not be written whole (no file is left then); otherwise the
// caller owns the connection and closes it with sqlite3_close. failure, when given, gets SQLite's
// code for why a new store could not be made (SQLITE_OK otherwise).
// An existing file must not be StoreCheck::NotAStore (CheckPhraseStore); such a file is refused
// with null. One that another program holds locked is taken as one at once, without waiting for
// the lock.
sqlite3 *OpenPhraseStore(const wchar_t *path, bool createNew, int *failure = nullptr);

// How long a statement waits for another connection (a second copy of the program, a spreadsheet
// tool, a backup) that holds the file's lock, before it gives up with SQLITE_BUSY.
constexpr int kBusyTimeoutMilliseconds = 10000;

// sqlite3_open16 with the busy timeout set. Returns null, with nothing left open, when the file
// cannot be opened.
sqlite3 *OpenStoreConnection(const wchar_t *path);

// What the open database is, as far as a phrase store goes: one with the tables CATEGORY, LANGUAGE
// and PHRASE (other tables of its own do not matter), checked without reading it whole.
enum class StoreCheck {
    PhraseStore,   // the three tables, and PHRASE's rows can be read
    NotAStore,     // SQLite cannot read it as a database, or one of the three tables is missing
    Locked,        // another program holds it locked: what it holds cannot be told now
    Unreadable,    // the three tables are there, but PHRASE's rows cannot be read (damaged)
};
// Opening a store refuses NotAStore only: a store locked now, or damaged in part, is still the
// user's. A copy to restore from must be a PhraseStore.
StoreCheck CheckPhraseStore(sqlite3 *db);

// Whether another program holds the store locked at this moment, so that a read now would wait
// for it. Never waits itself.
bool StoreHeldNow(sqlite3 *db);

// Get-or-create by exact, case-sensitive DESCRIPTION (category) or CODE (language). Return the
// found or new id, or 0 when nothing could be stored. An existing language keeps its description.
RecordId GetOrCreateCategory(sqlite3 *db, const wchar_t *description);
RecordId GetOrCreateLanguage(sqlite3 *db, const wchar_t *code, const wchar_t *description);

// Stores a pair as given (ids of 0 included). Returns the new pair's id or 0; the cause of a
// failure is the connection's (sqlite3_errcode).
// Here and below texts are stored and compared whole, whatever their length and content, up to
// what SQLite takes (SQLITE_LIMIT_LENGTH).
RecordId InsertPhrase(sqlite3 *db, RecordId categoryId, RecordId sourceLanguageId, RecordId targetLanguageId,
                      const wchar_t *source, const wchar_t *target);

// Many pairs stored through one prepared statement, for an import: each row stored is exactly
// what InsertPhrase stores for the same values. Begin fails (false) when the statement cannot be
// prepared. End finalizes the statement early; otherwise it goes with the inserter.
struct PhraseInserter {
    Statement statement;
};
bool BeginPhraseInserts(sqlite3 *db, PhraseInserter *inserter);
// The new pair's id or 0.
RecordId InsertPhraseWith(PhraseInserter *inserter, RecordId categoryId, RecordId sourceLanguageId,
                          RecordId targetLanguageId, const wchar_t *source, const wchar_t *target);
void EndPhraseInserts(PhraseInserter *inserter);

// Updates return true when the statement ran to its end (a missing id changes nothing and is
// still true); false when it was not run.
bool UpdatePhrase(sqlite3 *db, RecordId phraseId, RecordId sourceLanguageId, RecordId targetLanguageId,
                  const wchar_t *source, const wchar_t *target);
bool UpdateCategory(sqlite3 *db, RecordId categoryId, const wchar_t *description);
bool UpdateLanguage(sqlite3 *db, RecordId languageId, const wchar_t *code, const wchar_t *description);

// The languages of a pair, each text cut to 127 units.
struct PhraseLanguages {
    wchar_t sourceCode[128];
    wchar_t targetCode[128];
    wchar_t sourceDescription[128];
    wchar_t targetDescription[128];
};

// Reads the languages of a pair. Returns false, leaving languages untouched, when the pair or
// one of its languages does not exist (a language id of 0 included).
bool ReadPhraseLanguages(sqlite3 *db, RecordId phraseId, PhraseLanguages *languages);

// Copies the source and target language codes of a pair into buffers of 128 units (either may be
// null). Leaves them untouched when the pair or one of its languages does not exist.
void GetPhraseLanguageCodes(sqlite3 *db, RecordId phraseId, wchar_t *sourceCode, wchar_t *targetCode);

// Per-row operations, run over the selected rows of a list inside one transaction. Each returns
// false when one of its statements failed (an ID that names no record changes nothing and is
// no failure); the cause is the connection's.
typedef bool (*RowOperation)(sqlite3 *db, RecordId rowId, RecordId extra);
bool DeletePhrase(sqlite3 *db, RecordId phraseId, RecordId unused);
bool DeleteLanguage(sqlite3 *db, RecordId languageId, RecordId unused);   // and every pair using it
bool DeleteCategory(sqlite3 *db, RecordId categoryId, RecordId unused);   // and its pairs
bool MovePhrase(sqlite3 *db, RecordId phraseId, RecordId categoryId);

// Runs operation on each id, in order, in one transaction. SQLITE_OK when the store took it all;
// otherwise SQLite's code for why not, with nothing changed (RunWriteTransaction). No ids take no lock.
int RunOnRows(sqlite3 *db, const std::vector<long long> &ids, RowOperation operation, RecordId extra);

// Adds a copy of the pair to categoryId (its own category included). False as a row operation.
bool CopyPhrase(sqlite3 *db, RecordId phraseId, RecordId categoryId);

// Exchanges the two sides of every pair of the category, or of the whole store when
// categoryId <= 0. False when the store did not take it (nothing changed: one statement).
bool SwapLanguages(sqlite3 *db, RecordId categoryId);
// The same for the pairs that belong to no existing category.
bool SwapLanguagesOfNoCategory(sqlite3 *db);
