/*
 * Merges another phrase store into the open SQLite store. ReadOther loads the other store's
 * categories, languages, pairs and integer-typed review-log ratings into an OtherStore in one read
 * transaction, then closes it. MergeStore then opens one write transaction on the open store and
 * runs two steps. MergePairs adds the pairs the open store lacks and maps each of the other
 * store's pair IDs to the open store's. MergeRatings uses that map to add ratings not yet logged,
 * then replays each grown pair's whole log through WriteReplayed. MergeCounts fills as the work
 * goes and is set back to zeros when the transaction fails; progress runs over pairs and then
 * ratings as one count.
 */
#include "merge/store_merge.h"

#include <windows.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/text_fold.h"
#include "review/review_params.h"
#include "review/review_store.h"
#include "review/review_tables.h"
#include "sqlite3.h"
#include "store/known_ids.h"
#include "store/phrase_store.h"
#include "store/statement.h"

namespace {

// One PHRASE row of the other store; all four IDs are the other store's own and mean something
// only through OtherStore's maps, or through the mapping MergePairs builds.
struct OtherPair {
    long long id, categoryId, sourceId, targetId;
    std::wstring source, target;
};

// One REVIEWLOG row of the other store; phraseId is the other store's pair ID and is turned into
// the open store's through MergePairs' mapping.
struct OtherRating {
    long long phraseId, time;
    int rating;
};

// A NULL code or description is held as empty text; nullLanguages records which IDs had a NULL
// code.
struct OtherLanguage {
    std::wstring code, description;
};

// What is read of the other store, in one read transaction.
struct OtherStore {
    // Keyed by the other store's category ID; a NULL description is held as empty text and told
    // apart through nullCategories.
    std::unordered_map<long long, std::wstring> categories;
    std::unordered_map<long long, OtherLanguage> languages;
    // Categories without a description and languages without a code (NULL, left by another
    // program): the same as the open store's own such row, where it has one.
    std::unordered_set<long long> nullCategories, nullLanguages;
    // In query order; MergePairs walks them in this order and counts them first in progress.
    std::vector<OtherPair> pairs;
    // Only rows whose pair, time and rating are all stored as integers.
    std::vector<OtherRating> ratings;
};

// A rating as a pair logs it: the same pair, time and rating are the same rating.
struct RatingKey {
    long long phraseId, time;
    int rating;
    // Equality on all three fields, which unordered_set needs together with RatingKeyHash; the
    // log's row ID is left out, so one rating under two row IDs is still one key.
    bool operator==(const RatingKey &o) const { return phraseId == o.phraseId && time == o.time && rating == o.rating; }
};

struct RatingKeyHash {
    size_t operator()(const RatingKey &key) const
    {
        // Folds the three fields into one 64-bit value, one after another; the last step XORs the
        // high half into the low, so a 32-bit size_t still keeps bits of every field.
        unsigned long long value = static_cast<unsigned long long>(key.phraseId) * 0x9E3779B97F4A7C15ULL;
        value ^= static_cast<unsigned long long>(key.time) + 0x7F4A7C159E3779B9ULL + (value << 6) + (value >> 2);
        value ^= static_cast<unsigned long long>(key.rating) + (value << 6) + (value >> 2);
        return static_cast<size_t>(value ^ (value >> 32));
    }
};

// Whether two paths name one file (the same volume and file index), however they are written.
bool SameFile(const std::wstring &a, const std::wstring &b)
{
    BY_HANDLE_FILE_INFORMATION first = {}, second = {};
    // Only attribute access is asked for, and all sharing is allowed, so the open store's file can
    // be opened as well while its connection holds it.
    HANDLE one = CreateFileW(a.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE two = CreateFileW(b.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    // The && chain stops at the first failure, so a path that cannot be opened or queried gives
    // false here; a match needs the volume serial and both halves of the file index to be equal.
    bool same = one != INVALID_HANDLE_VALUE && two != INVALID_HANDLE_VALUE && GetFileInformationByHandle(one, &first) &&
                GetFileInformationByHandle(two, &second) &&
                first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
                first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
    if (one != INVALID_HANDLE_VALUE)
        CloseHandle(one);
    if (two != INVALID_HANDLE_VALUE)
        CloseHandle(two);
    // When the handle comparison fails or differs, the paths still count as one file if their
    // texts match apart from case.
    return same || SameText(a, b, kFoldCase);
}

std::wstring TextOf(sqlite3_stmt *statement, int column)
{
    const void *text = sqlite3_column_text16(statement, column);
    // sqlite3_column_text16 gives null for a NULL column, which becomes empty text here; callers
    // that must tell NULL from empty check sqlite3_column_type themselves.
    return text ? static_cast<const wchar_t *>(text) : L"";
}

// Runs sql and hands each row to take. SQLITE_OK or SQLite's code.
template <typename Take>
int ForEachRow(sqlite3 *db, const wchar_t *sql, Take take)
{
    Statement statement;
    int result = statement.Prepare(db, sql);
    if (result != SQLITE_OK)
        return result;
    // take sees each row before the next step. Rows already handed over stay taken even when a
    // later step fails.
    while ((result = sqlite3_step(statement.handle)) == SQLITE_ROW)
        take(statement.handle);
    // SQLITE_DONE becomes SQLITE_OK; any other step result, such as SQLITE_BUSY, is returned as it
    // is.
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

// Reads the other store whole, read-only, in one read transaction. SQLITE_OK, kMergeNotAStore or
// SQLite's code.
int ReadOther(const std::wstring &path, OtherStore *other)
{
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file fails here instead of being created;
    // sqlite3_open_v2 can leave a handle even on failure, so it is closed before kMergeNotAStore
    // is returned.
    if (sqlite3_open_v2(Utf8Path(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return kMergeNotAStore;
    }
    // Waits up to the timeout when another connection holds a lock, instead of failing at once
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    // Only StoreCheck::NotAStore rejects the file; any other result of the check goes on to the
    // reads.
    if (CheckPhraseStore(db) == StoreCheck::NotAStore) {
        sqlite3_close(db);
        return kMergeNotAStore;
    }
    // The first query's failure, as ForEachRow gives it.
    int result = SQLITE_OK;
    // read is the transaction's own result. The lambda returns false at the first failed query,
    // which ends the transaction; the later queries run only while result is SQLITE_OK.
    int read = RunReadTransaction(db, [&] {
        result = ForEachRow(db, L"SELECT ID,DESCRIPTION FROM CATEGORY", [other](sqlite3_stmt *row) {
            other->categories.emplace(sqlite3_column_int64(row, 0), TextOf(row, 1));
            // The same row's column type is checked after TextOf, so a NULL description is both
            // held as empty text and recorded.
            if (sqlite3_column_type(row, 1) == SQLITE_NULL)
                other->nullCategories.insert(sqlite3_column_int64(row, 0));
        });
        if (result == SQLITE_OK)
            result = ForEachRow(db, L"SELECT ID,CODE,DESCRIPTION FROM LANGUAGE", [other](sqlite3_stmt *row) {
                other->languages.emplace(sqlite3_column_int64(row, 0), OtherLanguage{TextOf(row, 1), TextOf(row, 2)});
                if (sqlite3_column_type(row, 1) == SQLITE_NULL)
                    other->nullLanguages.insert(sqlite3_column_int64(row, 0));
            });
        if (result == SQLITE_OK)
            result = ForEachRow(db, L"SELECT ID,CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET FROM PHRASE",
                                [other](sqlite3_stmt *row) {
                                    other->pairs.push_back({sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1),
                                                            sqlite3_column_int64(row, 2), sqlite3_column_int64(row, 3),
                                                            TextOf(row, 4), TextOf(row, 5)});
                                });
        // Ratings only from review tables of this program's form; a store never reviewed has none.
        bool present = false;
        // If the check fails or finds no review tables, ratings stays empty and result stays
        // SQLITE_OK, so the merge goes on with pairs alone.
        if (result == SQLITE_OK && CheckReviewTables(db, &present) == SQLITE_OK && present)
            result = ForEachRow(db,
                                L"SELECT PHRASEID,TIME,RATING FROM REVIEWLOG "
                                L"WHERE typeof(PHRASEID)='integer' AND typeof(TIME)='integer' AND typeof(RATING)='integer'",
                                [other](sqlite3_stmt *row) {
                                    other->ratings.push_back({sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1),
                                                              sqlite3_column_int(row, 2)});
                                });
        return result == SQLITE_OK;
    });
    // A query's failure is kept first; when every query succeeded, read carries any failure of the
    // transaction itself.
    if (result == SQLITE_OK)
        result = read;
    sqlite3_close(db);
    // SQLITE_NOTADB, for a file that opens but is not a database, is reported as kMergeNotAStore,
    // like a failed open.
    return result == SQLITE_NOTADB ? kMergeNotAStore : result;
}

// The connection's failure, never SQLITE_OK.
int FailureOf(sqlite3 *db)
{
    int failure = LastFailure(db);
    // LastFailure can give SQLITE_OK even though a step failed; SQLITE_ERROR is returned then, so
    // a failure is never read as success.
    return failure != SQLITE_OK ? failure : SQLITE_ERROR;
}

long long CountOf(sqlite3 *db, const wchar_t *table)
{
    wchar_t count[32] = {};
    std::wstring sql = std::wstring(L"SELECT COUNT(*) FROM ") + table;
    // The count is read as text; a failed query counts as 0. MergeStore counts before and after,
    // so 12 rows before and 15 after means 3 added.
    return QueryFirstText(db, sql.c_str(), count, 32) ? _wtoi64(count) : 0;
}

void Step(const ProgressSteps *steps, long long done, long long total)
{
    // Reports only at 4096, 8192 and so on, so a merge of fewer than 4096 pairs and ratings
    // together reports nothing.
    if (done % 4096 == 0)
        ReportProgress(steps, done, total);
}

// Adds the other store's pairs the open one does not hold; mapped gets each other pair's ID in the
// open store. False when the store failed.
bool MergePairs(sqlite3 *db, const OtherStore &other, std::unordered_map<long long, long long> *mapped,
                MergeCounts *counts, const ProgressSteps *steps, long long total)
{
    KnownIds known;
    KnownPairs pairs;
    PhraseInserter inserter = {};
    // The Begin calls stop at the first failure, which leaves merged false so the loop ends at
    // once; the End calls below run whether or not all three began.
    bool merged = BeginKnownIds(db, &known) && BeginKnownPairs(db, &pairs) && BeginPhraseInserts(db, &inserter);
    long long nullCategory = 0, nullLanguage = 0;   // the open store's, 0 when it has none
    wchar_t id[32] = {};
    // MIN(ID) picks one row when the open store has several NULL ones; a failed query leaves 0,
    // meaning none.
    if (QueryFirstText(db, L"SELECT MIN(ID) FROM CATEGORY WHERE DESCRIPTION IS NULL", id, 32))
        nullCategory = _wtoi64(id);
    // Cleared so that a failed language query cannot read back the category's ID text.
    id[0] = 0;
    if (QueryFirstText(db, L"SELECT MIN(ID) FROM LANGUAGE WHERE CODE IS NULL", id, 32))
        nullLanguage = _wtoi64(id);
    // A language the other store had with a NULL code goes to the open store's NULL-code row, when
    // it has one. Otherwise KnownLanguageId gives the ID for that code and description, or 0 on
    // failure.
    auto languageId = [&](long long otherId, const OtherLanguage &language) {
        return nullLanguage && other.nullLanguages.count(otherId)
                   ? nullLanguage
                   : KnownLanguageId(&known, language.code, language.description.c_str());
    };
    long long done = 0;
    for (const OtherPair &pair : other.pairs) {
        if (!merged)
            break;
        // done counts pairs from 1, in the same numbering MergeRatings continues.
        Step(steps, ++done, total);
        // A pair of a category or a language the other store no longer has cannot be told apart.
        auto category = other.categories.find(pair.categoryId);
        auto source = other.languages.find(pair.sourceId);
        auto target = other.languages.find(pair.targetId);
        if (category == other.categories.end() || source == other.languages.end() || target == other.languages.end()) {
            // Such a pair gets no entry in mapped, so its ratings are dropped in MergeRatings too.
            counts->pairsLeft++;
            continue;
        }
        long long categoryId = nullCategory && other.nullCategories.count(pair.categoryId)
                                   ? nullCategory
                                   : KnownCategoryId(&known, category->second);
        long long sourceId = languageId(pair.sourceId, source->second);
        long long targetId = languageId(pair.targetId, target->second);
        long long found = 0;
        // A zero ID from any lookup ends the merge as a failure. FindKnownPair is false only on
        // failure; otherwise found is 0 when the open store has no pair with these IDs and texts.
        merged = categoryId && sourceId && targetId &&
                 FindKnownPair(&pairs, categoryId, sourceId, targetId, pair.source, pair.target, &found);
        if (!merged)
            break;
        if (found) {
            counts->pairsThere++;
        } else {
            found = InsertPhraseWith(&inserter, categoryId, sourceId, targetId, pair.source.c_str(), pair.target.c_str());
            merged = found != 0;
            if (found) {
                // Recorded so that a second identical pair in the other store is found here and
                // not inserted again: two such pairs give pairs 1 and pairsThere 1.
                AddKnownPair(&pairs, found, pair.source, pair.target);
                counts->pairs++;
            }
        }
        (*mapped)[pair.id] = found;
    }
    // Ended in the reverse of the order they began.
    EndPhraseInserts(&inserter);
    EndKnownPairs(&pairs);
    EndKnownIds(&known);
    return merged;
}

// Writes a pair's state as its whole log gives it: each counted rating's row, and its REVIEW row.
bool WriteReplayed(sqlite3_stmt *updateLog, sqlite3_stmt *writeReview, long long phraseId,
                   std::vector<LoggedRating> *log, const FsrsWeights &weights)
{
    std::vector<ReplayedRating> steps;
    // ReplayRatings works on the log in place. steps[i] is read together with (*log)[i], so each
    // step's values go to the row ID of the log entry they were computed for.
    ReplayedReview review = ReplayRatings(log, &steps, weights);
    for (size_t i = 0; i < log->size(); i++) {
        if (!steps[i].counted)
            continue;
        // Each statement is reused for every row and pair, so it is reset before it is bound
        // again.
        sqlite3_reset(updateLog);
        // A step without elapsed days sets ELAPSED to NULL instead of leaving the row's old value.
        if (steps[i].elapsedDays)
            sqlite3_bind_double(updateLog, 1, *steps[i].elapsedDays);
        else
            sqlite3_bind_null(updateLog, 1);
        sqlite3_bind_double(updateLog, 2, steps[i].stability);
        sqlite3_bind_double(updateLog, 3, steps[i].difficulty);
        sqlite3_bind_int64(updateLog, 4, (*log)[i].id);
        if (sqlite3_step(updateLog) != SQLITE_DONE)
            return false;
    }
    // A replay that counts no review writes no REVIEW row, and a REVIEW row already there stays as
    // it is.
    if (!review.reviewed)
        return true;
    sqlite3_reset(writeReview);
    sqlite3_bind_int64(writeReview, 1, phraseId);
    sqlite3_bind_double(writeReview, 2, review.stability);
    sqlite3_bind_double(writeReview, 3, review.difficulty);
    sqlite3_bind_int64(writeReview, 4, review.due);
    sqlite3_bind_int64(writeReview, 5, review.last);
    sqlite3_bind_int(writeReview, 6, review.reps);
    sqlite3_bind_int(writeReview, 7, review.lapses);
    return sqlite3_step(writeReview) == SQLITE_DONE;
}

// Adds the other store's ratings of pairs the open store holds that it has not logged, then
// replays the log of every pair that got one. SQLITE_OK, kForeignReviewTables or SQLite's code.
int MergeRatings(sqlite3 *db, const OtherStore &other, const std::unordered_map<long long, long long> &mapped,
                 MergeCounts *counts, const ProgressSteps *steps, long long total)
{
    // With nothing to add, the open store's review tables are not even created.
    if (other.ratings.empty())
        return SQLITE_OK;
    // Fails with kForeignReviewTables when the open store's review tables are of another form,
    // before any rating is read or written.
    int result = CreateReviewTables(db);
    if (result != SQLITE_OK)
        return result;
    std::unordered_map<long long, std::vector<LoggedRating>> logs;
    std::unordered_set<RatingKey, RatingKeyHash> logged;
    // Rows without a time or rating of numbers are passed over, as the review's replay passes them.
    result = ForEachRow(db,
                        L"SELECT ID,PHRASEID,TIME,RATING FROM REVIEWLOG WHERE typeof(PHRASEID)='integer' AND "
                        L"typeof(TIME)='integer' AND typeof(RATING)='integer'",
                        [&](sqlite3_stmt *row) {
        long long phraseId = sqlite3_column_int64(row, 1);
        LoggedRating rating = {sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 2), sqlite3_column_int(row, 3)};
        logs[phraseId].push_back(rating);
        logged.insert({phraseId, rating.time, rating.rating});
    });
    Statement insert, updateLog, writeReview;
    // Each prepare runs only when everything before it succeeded.
    if (result == SQLITE_OK)
        result = insert.Prepare(db, L"INSERT INTO REVIEWLOG(PHRASEID,TIME,RATING) VALUES (?,?,?)");
    if (result == SQLITE_OK)
        result = updateLog.Prepare(db, L"UPDATE REVIEWLOG SET ELAPSED=?,STABILITY=?,DIFFICULTY=? WHERE ID=?");
    if (result == SQLITE_OK)
        result = writeReview.Prepare(db, L"INSERT OR REPLACE INTO REVIEW(PHRASEID,STABILITY,DIFFICULTY,DUE,LAST,REPS,"
                                         L"LAPSES) VALUES (?,?,?,?,?,?,?)");
    // Only pairs that got at least one new rating are replayed.
    std::unordered_set<long long> grown;
    // Ratings continue the pairs' numbering: with 5000 pairs, the first rating is 5001 out of a
    // total of pairs plus ratings.
    long long done = static_cast<long long>(other.pairs.size());
    for (const OtherRating &rating : other.ratings) {
        if (result != SQLITE_OK)
            break;
        Step(steps, ++done, total);
        auto pair = mapped.find(rating.phraseId);
        // Ratings of pairs left out, or of a pair whose insert failed, are dropped without being
        // counted.
        if (pair == mapped.end() || !pair->second)
            continue;
        // The insert both tests and records the key, so a rating repeated in the other store is
        // added once and then counted as there: ratings 1, ratingsThere 1.
        if (!logged.insert({pair->second, rating.time, rating.rating}).second) {
            counts->ratingsThere++;
            continue;
        }
        sqlite3_reset(insert.handle);
        if (!BindValues(insert.handle, pair->second, rating.time, rating.rating) ||
            sqlite3_step(insert.handle) != SQLITE_DONE) {
            result = FailureOf(db);
            break;
        }
        // The new row joins the pair's log under the row ID it just got, so the replay updates it
        // too.
        logs[pair->second].push_back({sqlite3_last_insert_rowid(db), rating.time, rating.rating});
        grown.insert(pair->second);
        counts->ratings++;
    }
    // Replayed with the weights the open store schedules with.
    FsrsWeights weights;
    if (result == SQLITE_OK)
        result = ReadReviewWeights(db, &weights);
    for (long long phraseId : grown) {
        if (result != SQLITE_OK)
            break;
        // Pairs are replayed one by one, in no set order; the first failure leaves the rest
        // unreplayed and rolls the whole merge back.
        if (!WriteReplayed(updateLog.handle, writeReview.handle, phraseId, &logs[phraseId], weights))
            result = FailureOf(db);
    }
    return result;
}

}  // namespace

int MergeStore(sqlite3 *db, const std::wstring &otherPath, MergeCounts *counts, const ProgressSteps *steps,
               bool (*beforeChange)(void *context), void *context)
{
    *counts = MergeCounts();
    // An empty path, as for a store with no file, skips the same-file test.
    std::wstring openPath = StoreFilePath(db);
    if (!openPath.empty() && SameFile(openPath, otherPath))
        return kMergeSameStore;
    OtherStore other;
    // The other store is read whole and closed before anything in the open store is touched.
    int result = ReadOther(otherPath, &other);
    if (result != SQLITE_OK)
        return result;
    // The merge must be its own transaction for a failure to leave the store as it was, so a
    // transaction already open on db ends it here, before beforeChange runs.
    if (!sqlite3_get_autocommit(db))
        return SQLITE_MISUSE;
    if (beforeChange && !beforeChange(context))
        return kMergeStopped;
    // The write lock first, so that no other writer comes between what is read here and written.
    // failure is the merge's own cause when it stops (kForeignReviewTables, say).
    int failure = SQLITE_OK;
    int written = RunWriteTransaction(db, [&] {
        // Counted inside the write transaction, before any change, to give the numbers added at
        // the end.
        long long categories = CountOf(db, L"CATEGORY"), languages = CountOf(db, L"LANGUAGE");
        // Pairs and ratings together, matching the one running count of both merge steps.
        long long total = static_cast<long long>(other.pairs.size() + other.ratings.size());
        std::unordered_map<long long, long long> mapped;
        // MergePairs gives only a bool, so its cause is the connection's failure.
        failure = MergePairs(db, other, &mapped, counts, steps, total) ? SQLITE_OK : FailureOf(db);
        if (failure == SQLITE_OK)
            failure = MergeRatings(db, other, mapped, counts, steps, total);
        // Returning false rolls the transaction back.
        if (failure != SQLITE_OK)
            return false;
        // The rows added are the difference between the counts taken after and before.
        counts->categories = static_cast<int>(CountOf(db, L"CATEGORY") - categories);
        counts->languages = static_cast<int>(CountOf(db, L"LANGUAGE") - languages);
        return true;
    });
    if (written != SQLITE_OK) {
        *counts = MergeCounts();
        // The merge's own cause comes first; when the merge succeeded but the transaction failed,
        // for example at commit, the transaction's code is returned.
        return failure != SQLITE_OK ? failure : written;
    }
    return SQLITE_OK;
}
