// Categories and languages of a bulk insert, kept in memory by key.
#include "store/known_ids.h"

#include "sqlite3.h"

namespace {

// Reads id and key of every row whose key is a text, lowest id first, keeping the first id of a
// key that several rows share: the row a lookup by "WHERE KEY='...'" finds. NULL and blob keys
// equal no text. same, when given, gets every later id of a key -> its first id.
bool ReadKeys(sqlite3 *db, const wchar_t *sql, std::unordered_map<std::wstring, long long> *ids,
              std::unordered_map<long long, long long> *same = nullptr)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare16_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const wchar_t *key = static_cast<const wchar_t *>(sqlite3_column_text16(statement, 1));
        int bytes = sqlite3_column_bytes16(statement, 1);
        long long id = sqlite3_column_int64(statement, 0);
        auto kept = ids->emplace(std::wstring(key ? key : L"", static_cast<size_t>(bytes) / sizeof(wchar_t)), id);
        if (same && !kept.second)
            (*same)[id] = kept.first->second;
    }
    sqlite3_finalize(statement);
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

// FNV-1a over the pair's values, taken four bytes at a time (a byte at a time, the hashing of a
// large import's rows took longer than storing them in a 32-bit build); a text is hashed with its
// length, so no two pairs' values run into each other. A hash only picks the rows to compare:
// pairs that share one are still told apart by the store.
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

std::uint64_t HashOf(long long categoryId, long long sourceLanguageId, long long targetLanguageId, const wchar_t *source,
                     size_t sourceLength, const wchar_t *target, size_t targetLength)
{
    PairHash hash;
    hash.AddNumber(categoryId);
    hash.AddNumber(sourceLanguageId);
    hash.AddNumber(targetLanguageId);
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

// Notes every ID whose text key (sql gives ID and key, lowest ID first) a lower ID has too.
bool ReadSameKeys(sqlite3 *db, const wchar_t *sql, std::unordered_map<long long, long long> *same)
{
    std::unordered_map<std::wstring, long long> first;
    return ReadKeys(db, sql, &first, same);
}

long long SameId(const std::unordered_map<long long, long long> &same, long long id)
{
    auto found = same.find(id);
    return found != same.end() ? found->second : id;
}

bool BindText(sqlite3_stmt *statement, int index, const std::wstring &text)
{
    return sqlite3_bind_text16(statement, index, text.c_str(), static_cast<int>(text.size() * sizeof(wchar_t)),
                               SQLITE_STATIC) == SQLITE_OK;
}

}  // namespace

bool BeginKnownPairs(sqlite3 *db, KnownPairs *pairs)
{
    if (!ReadSameKeys(db, L"SELECT ID,DESCRIPTION FROM CATEGORY WHERE typeof(DESCRIPTION)='text' ORDER BY ID",
                      &pairs->sameCategory) ||
        !ReadSameKeys(db, L"SELECT ID,CODE FROM LANGUAGE WHERE typeof(CODE)='text' ORDER BY ID", &pairs->sameLanguage))
        return false;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare16_v2(db, L"SELECT ID,CATEGORYID,SLANGUAGEID,TLANGUAGEID,SOURCE,TARGET FROM PHRASE", -1,
                             &statement, nullptr) != SQLITE_OK)
        return false;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const wchar_t *source = nullptr, *target = nullptr;
        size_t sourceLength = 0, targetLength = 0;
        if (!ColumnAsText(statement, 4, &source, &sourceLength) || !ColumnAsText(statement, 5, &target, &targetLength))
            continue;
        pairs->ids.emplace(HashOf(SameId(pairs->sameCategory, sqlite3_column_int64(statement, 1)),
                                  SameId(pairs->sameLanguage, sqlite3_column_int64(statement, 2)),
                                  SameId(pairs->sameLanguage, sqlite3_column_int64(statement, 3)), source,
                                  sourceLength, target, targetLength),
                           sqlite3_column_int64(statement, 0));
    }
    sqlite3_finalize(statement);
    return step == SQLITE_DONE &&
           sqlite3_prepare16_v2(db,
                                L"SELECT CATEGORYID,SLANGUAGEID,TLANGUAGEID FROM PHRASE WHERE ID=? "
                                L"AND IFNULL(SOURCE,'')=? AND IFNULL(TARGET,'')=?",
                                -1, &pairs->read, nullptr) == SQLITE_OK;
}

bool FindKnownPair(KnownPairs *pairs, long long categoryId, long long sourceLanguageId, long long targetLanguageId,
                   const std::wstring &source, const std::wstring &target, long long *found)
{
    *found = 0;
    categoryId = SameId(pairs->sameCategory, categoryId);
    sourceLanguageId = SameId(pairs->sameLanguage, sourceLanguageId);
    targetLanguageId = SameId(pairs->sameLanguage, targetLanguageId);
    auto range = pairs->ids.equal_range(HashOf(categoryId, sourceLanguageId, targetLanguageId, source.c_str(),
                                               source.size(), target.c_str(), target.size()));
    for (auto it = range.first; it != range.second && !*found; ++it) {
        sqlite3_stmt *read = pairs->read;
        sqlite3_reset(read);
        int step = sqlite3_bind_int64(read, 1, it->second) == SQLITE_OK && BindText(read, 2, source) &&
                           BindText(read, 3, target)
                       ? sqlite3_step(read)
                       : SQLITE_ERROR;
        if (step == SQLITE_ROW && SameId(pairs->sameCategory, sqlite3_column_int64(read, 0)) == categoryId &&
            SameId(pairs->sameLanguage, sqlite3_column_int64(read, 1)) == sourceLanguageId &&
            SameId(pairs->sameLanguage, sqlite3_column_int64(read, 2)) == targetLanguageId)
            *found = it->second;
        sqlite3_reset(read);
        sqlite3_clear_bindings(read);
        if (step != SQLITE_ROW && step != SQLITE_DONE)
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

void AddKnownPair(KnownPairs *pairs, long long id, long long categoryId, long long sourceLanguageId,
                  long long targetLanguageId, const std::wstring &source, const std::wstring &target)
{
    pairs->ids.emplace(HashOf(SameId(pairs->sameCategory, categoryId), SameId(pairs->sameLanguage, sourceLanguageId),
                              SameId(pairs->sameLanguage, targetLanguageId), source.c_str(), source.size(),
                              target.c_str(), target.size()),
                       id);
}

void EndKnownPairs(KnownPairs *pairs)
{
    sqlite3_finalize(pairs->read);
    pairs->read = nullptr;
    pairs->ids.clear();
    pairs->sameCategory.clear();
    pairs->sameLanguage.clear();
}
