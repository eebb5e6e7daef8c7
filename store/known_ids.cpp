// Categories and languages of a bulk insert, kept in memory by key; the rule of the same pair, and
// the pairs of a bulk insert put to it.
#include "store/known_ids.h"

#include <algorithm>

#include "sqlite3.h"
#include "store/statement.h"

namespace {

// Reads id and key of every row whose key is a text, lowest id first, keeping the first id of a
// key that several rows share: the row a lookup by "WHERE KEY='...'" finds. NULL and blob keys
// equal no text.
bool ReadKeys(sqlite3 *db, const wchar_t *sql, std::unordered_map<std::wstring, long long> *ids)
{
    Statement keys(db, sql);
    sqlite3_stmt *statement = keys.handle;
    if (!statement)
        return false;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const wchar_t *key = static_cast<const wchar_t *>(sqlite3_column_text16(statement, 1));
        int bytes = sqlite3_column_bytes16(statement, 1);
        ids->emplace(std::wstring(key ? key : L"", static_cast<size_t>(bytes) / sizeof(wchar_t)),
                     sqlite3_column_int64(statement, 0));
    }
    return step == SQLITE_DONE;
}

// Runs an insert with its texts bound; the new row's id, or 0.
long long Insert(sqlite3_stmt *statement, const std::wstring &key, const wchar_t *description)
{
    sqlite3_reset(statement);
    bool bound = sqlite3_bind_text16(statement, 1, key.c_str(), -1, SQLITE_STATIC) == SQLITE_OK &&
                 (!description || sqlite3_bind_text16(statement, 2, description, -1, SQLITE_STATIC) == SQLITE_OK);
    long long id = bound && sqlite3_step(statement) == SQLITE_DONE ? sqlite3_last_insert_rowid(sqlite3_db_handle(statement)) : 0;
    sqlite3_clear_bindings(statement);
    return id;
}

// The id kept for key, or the id of a row inserted for it (and kept from then on); 0 when the
// insert failed.
long long FindOrInsert(std::unordered_map<std::wstring, long long> *ids, sqlite3_stmt *insert, const std::wstring &key,
                 const wchar_t *description)
{
    auto found = ids->find(key);
    if (found != ids->end())
        return found->second;
    long long id = Insert(insert, key, description);
    if (id != 0)
        ids->emplace(key, id);
    return id;
}

}  // namespace

bool BeginKnownIds(sqlite3 *db, KnownIds *known)
{
    known->db = db;
    return ReadKeys(db, L"SELECT ID,DESCRIPTION FROM CATEGORY WHERE typeof(DESCRIPTION)='text' ORDER BY ID",
                    &known->categories) &&
           ReadKeys(db, L"SELECT ID,CODE FROM LANGUAGE WHERE typeof(CODE)='text' ORDER BY ID", &known->languages) &&
           sqlite3_prepare16_v2(db, L"INSERT INTO CATEGORY (DESCRIPTION) VALUES (?)", -1, &known->insertCategory,
                                nullptr) == SQLITE_OK &&
           sqlite3_prepare16_v2(db, L"INSERT INTO LANGUAGE (CODE,DESCRIPTION) VALUES (?,?)", -1,
                                &known->insertLanguage, nullptr) == SQLITE_OK;
}

long long KnownCategoryId(KnownIds *known, const std::wstring &description)
{
    return FindOrInsert(&known->categories, known->insertCategory, description, nullptr);
}

long long KnownLanguageId(KnownIds *known, const std::wstring &code, const wchar_t *description)
{
    return FindOrInsert(&known->languages, known->insertLanguage, code, description);
}

void EndKnownIds(KnownIds *known)
{
    sqlite3_finalize(known->insertCategory);
    sqlite3_finalize(known->insertLanguage);
    known->insertCategory = nullptr;
    known->insertLanguage = nullptr;
    known->categories.clear();
    known->languages.clear();
}

namespace {

// The rule, as a condition on a row P of PHRASE with the pair's values bound: ?1 category,
// ?2 source language, ?3 target language, ?4 source, ?5 target. A category or language is the
// same when it is the one asked for or its key is the same text as that one's (NULL and blob keys
// are no text); the texts compare unit for unit, whatever collation another program gave the
// columns.
const wchar_t kSamePair[] =
    L"IFNULL(P.SOURCE,'')=?4 COLLATE BINARY AND IFNULL(P.TARGET,'')=?5 COLLATE BINARY "
    L"AND (P.CATEGORYID=?1 OR (SELECT DESCRIPTION FROM CATEGORY WHERE ID=P.CATEGORYID AND "
    L"typeof(DESCRIPTION)='text')=(SELECT DESCRIPTION FROM CATEGORY WHERE ID=?1) COLLATE BINARY) "
    L"AND (P.SLANGUAGEID=?2 OR (SELECT CODE FROM LANGUAGE WHERE ID=P.SLANGUAGEID AND "
    L"typeof(CODE)='text')=(SELECT CODE FROM LANGUAGE WHERE ID=?2) COLLATE BINARY) "
    L"AND (P.TLANGUAGEID=?3 OR (SELECT CODE FROM LANGUAGE WHERE ID=P.TLANGUAGEID AND "
    L"typeof(CODE)='text')=(SELECT CODE FROM LANGUAGE WHERE ID=?3) COLLATE BINARY)";

// A statement on the pairs (PHRASE P) whose WHERE holds the rule: before, the rule, then after.
// Its parameters 1 to 5 are the pair's category, languages and texts.
std::wstring WithRule(const wchar_t *before, const wchar_t *after)
{
    return std::wstring(before) + kSamePair + after;
}

// FNV-1a over the pair's texts, taken four bytes at a time (a byte at a time, the hashing of a
// large import's rows took longer than storing them in a 32-bit build); each text is hashed with
// its length, so that the two never run into each other. A hash only picks the rows put to the
// rule: it leaves out no row the rule could take, as it is made of nothing the rule lets differ.
struct PairHash {
    std::uint64_t value = 14695981039346656037ULL;

    void AddWord(std::uint32_t word) { value = (value ^ word) * 1099511628211ULL; }
    void AddNumber(long long number)
    {
        AddWord(static_cast<std::uint32_t>(number));
        AddWord(static_cast<std::uint32_t>(static_cast<unsigned long long>(number) >> 32));
    }
    void AddText(const wchar_t *text, size_t length)
    {
        AddNumber(static_cast<long long>(length));
        size_t i = 0;
        for (; i + 1 < length; i += 2)
            AddWord(static_cast<std::uint32_t>(static_cast<std::uint16_t>(text[i])) |
                    static_cast<std::uint32_t>(static_cast<std::uint16_t>(text[i + 1])) << 16);
        if (i < length)
            AddWord(static_cast<std::uint16_t>(text[i]));
    }
};

std::uint64_t HashOf(const wchar_t *source, size_t sourceLength, const wchar_t *target, size_t targetLength)
{
    PairHash hash;
    hash.AddText(source, sourceLength);
    hash.AddText(target, targetLength);
    return hash.value;
}

// A column as the text it holds, NULL as the empty text; false for a blob, which equals no text.
bool ColumnAsText(sqlite3_stmt *statement, int column, const wchar_t **text, size_t *length)
{
    int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_BLOB)
        return false;
    const void *value = sqlite3_column_text16(statement, column);
    *text = value ? static_cast<const wchar_t *>(value) : L"";
    *length = static_cast<size_t>(sqlite3_column_bytes16(statement, column)) / sizeof(wchar_t);
    return true;
}

}  // namespace

bool FindStoredPair(sqlite3 *db, long long categoryId, long long sourceLanguageId, long long targetLanguageId,
                    const std::wstring &source, const std::wstring &target, long long *found)
{
    *found = 0;
    Statement find(db, WithRule(L"SELECT P.ID FROM PHRASE P WHERE ", L" ORDER BY P.ID LIMIT 1").c_str());
    sqlite3_stmt *statement = find.handle;
    if (!statement)
        return false;
    int step = BindValues(statement, categoryId, sourceLanguageId, targetLanguageId, source, target)
                   ? sqlite3_step(statement)
                   : SQLITE_ERROR;
    if (step == SQLITE_ROW)
        *found = sqlite3_column_int64(statement, 0);
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

bool BeginKnownPairs(sqlite3 *db, KnownPairs *pairs)
{
    Statement all(db, L"SELECT ID,SOURCE,TARGET FROM PHRASE");
    sqlite3_stmt *statement = all.handle;
    if (!statement)
        return false;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const wchar_t *source = nullptr, *target = nullptr;
        size_t sourceLength = 0, targetLength = 0;
        if (!ColumnAsText(statement, 1, &source, &sourceLength) || !ColumnAsText(statement, 2, &target, &targetLength))
            continue;
        pairs->ids.emplace(HashOf(source, sourceLength, target, targetLength), sqlite3_column_int64(statement, 0));
    }
    if (step != SQLITE_DONE)
        return false;
    // Kept for the import's length: EndKnownPairs finalizes it.
    Statement read(db, WithRule(L"SELECT P.ID FROM PHRASE P WHERE P.ID=?6 AND ", L"").c_str());
    pairs->read = read.Release();
    return pairs->read != nullptr;
}

bool FindKnownPair(KnownPairs *pairs, long long categoryId, long long sourceLanguageId, long long targetLanguageId,
                   const std::wstring &source, const std::wstring &target, long long *found)
{
    *found = 0;
    auto range = pairs->ids.equal_range(HashOf(source.c_str(), source.size(), target.c_str(), target.size()));
    if (range.first == range.second)
        return true;
    // Lowest ID first, as the single lookup finds them.
    std::vector<long long> &candidates = pairs->candidates;
    candidates.clear();
    for (auto it = range.first; it != range.second; ++it)
        candidates.push_back(it->second);
    std::sort(candidates.begin(), candidates.end());
    sqlite3_stmt *read = pairs->read;
    for (long long id : candidates) {
        sqlite3_reset(read);
        int step = BindValues(read, categoryId, sourceLanguageId, targetLanguageId, source, target, id)
                       ? sqlite3_step(read)
                       : SQLITE_ERROR;
        sqlite3_reset(read);
        sqlite3_clear_bindings(read);
        if (step == SQLITE_ROW) {
            *found = id;
            return true;
        }
        if (step != SQLITE_DONE)
            return false;
    }
    return true;
}

bool KnownPairHeld(KnownPairs *pairs, long long categoryId, long long sourceLanguageId, long long targetLanguageId,
                   const std::wstring &source, const std::wstring &target, bool *held)
{
    long long found = 0;
    bool read = FindKnownPair(pairs, categoryId, sourceLanguageId, targetLanguageId, source, target, &found);
    *held = found != 0;
    return read;
}

void AddKnownPair(KnownPairs *pairs, long long id, const std::wstring &source, const std::wstring &target)
{
    pairs->ids.emplace(HashOf(source.c_str(), source.size(), target.c_str(), target.size()), id);
}

void EndKnownPairs(KnownPairs *pairs)
{
    sqlite3_finalize(pairs->read);
    pairs->read = nullptr;
    pairs->ids.clear();
    pairs->candidates.clear();
}
