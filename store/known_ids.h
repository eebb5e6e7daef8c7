// What the store holds already: its categories and languages by key, and its pairs by the one rule
// of the same pair.
// Categories and languages found or created by key during a bulk insert (an import). The keys
// already in the store are read once at the start and the new ones are kept as they are made, so
// finding one costs no query: the tables have no index, and a query for every new key made an
// import of many categories take quadratic time.
// Each id given is the one GetOrCreateCategory / GetOrCreateLanguage would give for the same key
// at that moment: the lowest id of a row whose DESCRIPTION (or CODE) is exactly that text.
// Same thread and transaction as the inserts; nothing else may change the two tables meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct KnownIds {
    sqlite3 *db = nullptr;
    std::unordered_map<std::wstring, long long> categories;   // DESCRIPTION -> ID
    std::unordered_map<std::wstring, long long> languages;    // CODE -> ID
    sqlite3_stmt *insertCategory = nullptr;
    sqlite3_stmt *insertLanguage = nullptr;
};

// Reads the existing keys and prepares the inserts. False when the store cannot be read; End must
// follow either way.
bool BeginKnownIds(sqlite3 *db, KnownIds *known);

// The id of the category or language with this key, stored first when there is none (a new
// language gets description). 0 when it could not be stored.
long long KnownCategoryId(KnownIds *known, const std::wstring &description);
long long KnownLanguageId(KnownIds *known, const std::wstring &code, const wchar_t *description);

void EndKnownIds(KnownIds *known);

// "The store holds this pair already", one rule for adding a pair, the imports and the merge: a
// pair of the same category, the same two languages and both texts exactly as given, case and all.
// Two categories of one description are one category here, as two languages of one code are (the
// user sees no difference between them); a NULL text is the empty text. The rule is written once,
// as a condition on the rows of PHRASE, which both the single lookup and the bulk one ask.

// The ID of the store's pair with these values, the lowest when it holds several; found is 0 when
// it holds none. One query over the pairs: for a single pair (Add). False when the store could not
// be read.
bool FindStoredPair(sqlite3 *db, long long categoryId, long long sourceLanguageId, long long targetLanguageId,
                    const std::wstring &source, const std::wstring &target, long long *found);

// The pairs of the store during a bulk insert, to tell which rows are there already. The store is
// read once: only a hash of each pair's texts is kept in memory, with its ID, and a pair whose
// texts hash alike is put to the rule by that ID.
struct KnownPairs {
    std::unordered_multimap<std::uint64_t, long long> ids;
    std::vector<long long> candidates;   // the IDs a lookup puts to the rule, reused between lookups
    sqlite3_stmt *read = nullptr;
};

// Reads every pair of the store once. False when the store cannot be read; End must follow
// either way.
bool BeginKnownPairs(sqlite3 *db, KnownPairs *pairs);

// The ID of the store's pair with these values, as FindStoredPair finds it (found is 0 when it
// holds none). False when that could not be read.
bool FindKnownPair(KnownPairs *pairs, long long categoryId, long long sourceLanguageId, long long targetLanguageId,
                   const std::wstring &source, const std::wstring &target, long long *found);

// Whether the store holds the pair. False when that could not be read.
bool KnownPairHeld(KnownPairs *pairs, long long categoryId, long long sourceLanguageId, long long targetLanguageId,
                   const std::wstring &source, const std::wstring &target, bool *held);

// Notes a pair stored since with its texts, so that the same row later in the same file is held
// too.
void AddKnownPair(KnownPairs *pairs, long long id, const std::wstring &source, const std::wstring &target);

void EndKnownPairs(KnownPairs *pairs);
