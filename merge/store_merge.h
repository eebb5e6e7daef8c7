// Merging another phrase store into the open one: its pairs the open store does not hold, with
// their categories and languages, and its ratings of pairs the open store now holds; then every
// pair whose log grew gets the review state its whole log gives, replayed in time order. The
// other store is only read. Merging A into B and B into A gives the same pairs and review states,
// and merging the same store twice adds nothing the second time.
#pragma once

#include <string>

#include "common/progress_steps.h"

struct sqlite3;

struct MergeCounts {
    int pairs = 0, categories = 0, languages = 0, ratings = 0;   // added
    int pairsThere = 0, ratingsThere = 0;                         // the open store held them already
    int pairsLeft = 0;   // the other store's pairs of a category or language it has no row of
};

// MergeStore's results besides SQLite's codes (SQLITE_OK: merged).
constexpr int kMergeSameStore = -10;   // the other file is the open store itself
constexpr int kMergeNotAStore = -11;   // the other file cannot be read as a phrase store
constexpr int kMergeStopped = -12;     // beforeChange said not to go on
// kForeignReviewTables (-3): the open store's review tables are another program's

// Merges the store at otherPath into db in one transaction: on any failure the open store is as
// it was. The other store is opened read-only and read in one read transaction, then closed;
// beforeChange, when given, runs after that and before anything is written (the program backs
// the open store up there): false from it ends the merge there, with kMergeStopped. steps, when
// given, is told now and then done out of total of the other store's pairs and ratings; the merge
// runs to its end whatever it returns.
int MergeStore(sqlite3 *db, const std::wstring &otherPath, MergeCounts *counts, const ProgressSteps *steps = nullptr,
               bool (*beforeChange)(void *context) = nullptr, void *context = nullptr);
