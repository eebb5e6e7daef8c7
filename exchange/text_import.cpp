// Importing a delimited text file: its records stored as pairs in one transaction.
#include "exchange/text_file.h"

#include "resources/resource_ids.h"
#include "sqlite3.h"
#include "store/known_ids.h"
#include "store/phrase_store.h"
#include "store/statement.h"
#include "ui/dialogs.h"
#include "ui/store_failure.h"
#include "ui/work_progress.h"

namespace {

// The field at column, or null when the record has none.
const std::wstring *Field(const TextRecord &record, int column)
{
    // A negative column, such as the -1 of the category combo's no-column item, or one past the
    // record's last field gives null, so a short record counts as unusable instead of being read
    // out of range.
    return column >= 0 && static_cast<size_t>(column) < record.fields.size() ? &record.fields[column] : nullptr;
}

// Stores the pair of one record. False when the store failed.
bool StoreRecord(const TextRecord &record, const TextImportSettings &settings, KnownIds *known, KnownPairs *pairs,
                 PhraseInserter *inserter, TextImportCounts *counts)
{
    // Records without one of the two text columns, with both texts empty, or with a side that has
    // no language are counted as unusable and skipped; only a store failure returns false.
    const std::wstring *sourceField = Field(record, settings.columns.source);
    const std::wstring *targetField = Field(record, settings.columns.target);
    // A language of its own, or else the one chosen, for each side.
    const std::wstring *sourceCode = Field(record, settings.columns.sourceLanguage);
    const std::wstring *targetCode = Field(record, settings.columns.targetLanguage);
    // A side has a language when the main window chose one or the record's code field is not
    // empty; an empty code field falls back to the chosen id.
    bool sourceLanguage = settings.sourceLanguageId != 0 || (sourceCode && !sourceCode->empty());
    bool targetLanguage = settings.targetLanguageId != 0 || (targetCode && !targetCode->empty());
    // One empty text still makes a pair: source "" with target "house" is stored, and only both
    // empty make the record unusable.
    if (!sourceField || !targetField || (sourceField->empty() && targetField->empty()) || !sourceLanguage ||
        !targetLanguage) {
        if (counts->unusable++ == 0)
            counts->firstUnusableLine = record.line;
        return true;
    }
    // Fields are taken as they stand, unless they are HTML.
    std::wstring sourceText, targetText, categoryText;
    // The reference binds either the converted copy, which lives to the end of the function, or
    // the field itself, so plain fields are not copied.
    const std::wstring &source = settings.html ? (sourceText = TextOfHtml(*sourceField)) : *sourceField;
    const std::wstring &target = settings.html ? (targetText = TextOfHtml(*targetField)) : *targetField;
    const std::wstring *categoryField = Field(record, settings.columns.category);
    // The pointer is moved to the converted copy, so the empty test below sees the text without
    // its markup.
    if (categoryField && settings.html)
        categoryField = &(categoryText = TextOfHtml(*categoryField));
    // An empty or missing category field takes the dialog's category; a zero id from any of these
    // lookups is taken below as a store failure.
    RecordId categoryId = KnownCategoryId(
        known, categoryField && !categoryField->empty() ? *categoryField : settings.defaultCategory);
    RecordId sourceId = settings.sourceLanguageId, targetId = settings.targetLanguageId;
    // Language codes of the file's own, where it has them; a new code is a new language.
    if (sourceCode && !sourceCode->empty())
        sourceId = KnownLanguageId(known, *sourceCode, sourceCode->c_str());
    if (targetCode && !targetCode->empty())
        targetId = KnownLanguageId(known, *targetCode, targetCode->c_str());
    if (!categoryId || !sourceId || !targetId)
        return false;
    if (settings.skipHeld) {
        bool held = false;
        // AddKnownPair below adds each stored pair to pairs, so a record can be found held against
        // pairs this same import stored earlier.
        if (!KnownPairHeld(pairs, categoryId, sourceId, targetId, source, target, &held))
            return false;
        if (held) {
            counts->held++;
            return true;
        }
    }
    RecordId id = InsertPhraseWith(inserter, categoryId, sourceId, targetId, source.c_str(), target.c_str());
    if (!id)
        return false;
    // pairs was only begun when skipHeld is set, so it is only added to then.
    if (settings.skipHeld)
        AddKnownPair(pairs, id, source, target);
    counts->added++;
    return true;
}

void ShowTextSummary(HWND owner, const TextImportCounts &counts)
{
    wchar_t title[128] = {};
    GetWindowTextW(owner, title, 128);
    // The counts fill the string resource's placeholders in order: added, held, unusable.
    std::wstring message = ResourceString(IDS_TEXT_SUMMARY, {std::to_wstring(counts.added), std::to_wstring(counts.held),
                                                            std::to_wstring(counts.unusable)});
    if (counts.unusable > 0)
        message += L"\n" + ResourceString(IDS_TEXT_FIRST_UNUSABLE, {std::to_wstring(counts.firstUnusableLine)});
    MessageBoxW(owner, message.c_str(), title, MB_OK | MB_ICONINFORMATION);
}

// Says why the file could not be read: line is where, for a quote never closed or a record too long.
void ShowTextFailure(HWND owner, TextFailure failure, int line, const std::wstring &path)
{
    // Any other failure, a read error among them, gets the general unreadable message.
    UINT what = failure == TextFailure::Empty        ? IDS_TEXT_EMPTY
              : failure == TextFailure::NotText      ? IDS_TEXT_NOT_TEXT
              : failure == TextFailure::Unterminated ? IDS_TEXT_UNTERMINATED
              : failure == TextFailure::TooLong      ? IDS_TEXT_TOO_LONG
                                                     : IDS_TEXT_UNREADABLE;
    std::wstring message = ResourceString(what, {std::to_wstring(line)}) + L"\n" + path;
    wchar_t title[128] = {};
    GetWindowTextW(owner, title, 128);
    MessageBoxW(owner, message.c_str(), title, MB_ICONERROR);
}

}  // namespace

int ImportTextRecords(sqlite3 *db, TextReader *reader, const TextDirectives &directives,
                      const TextImportSettings &settings, TextImportCounts *counts, TextFailure *failure,
                      int *failureLine, int *cause, const ProgressSteps *steps)
{
    *counts = TextImportCounts();
    *failure = TextFailure::None;
    *failureLine = 0;
    *cause = SQLITE_OK;
    // The parser starts after the directives, which the dialog has already read.
    RecordParser parser = {reader, settings.separator};
    StartRecords(reader, &parser, directives);
    // The whole file in one transaction of the import's own, taken with the write lock at once.
    // The store's failure is taken as it happens: ending the statements afterwards may clear it.
    int storeFailure = SQLITE_OK;
    // A false from the lambda makes the result something other than SQLITE_OK, and the counts are
    // then thrown away below.
    int result = RunWriteTransaction(db, [&] {
        KnownIds known;
        KnownPairs pairs;
        PhraseInserter inserter;
        // pairs is begun only when held pairs are skipped, matching the one use of it in
        // StoreRecord.
        bool stored = BeginKnownIds(db, &known) && (!settings.skipHeld || BeginKnownPairs(db, &pairs)) &&
                      BeginPhraseInserts(db, &inserter);
        TextRecord record;
        bool first = true;
        int read = 0;
        while (stored && ReadRecord(&parser, &record, failure, failureLine)) {
            // Only the very first record can be the headings; every later one is a pair.
            if (first && settings.headings) {
                first = false;
                continue;
            }
            first = false;
            // SQLite may roll a transaction back by itself on some errors; autocommit then being
            // on means further inserts would each be committed alone, so the import stops.
            stored = StoreRecord(record, settings, &known, &pairs, &inserter, counts) &&
                     sqlite3_get_autocommit(db) == 0;
            // Progress is reported every 1024 records, at 1024, 2048 and so on, not for each one.
            if (++read % 1024 == 0)
                ReportProgress(steps, reader->BytesRead(), reader->Size());
        }
        if (!stored)
            storeFailure = LastFailure(db);
        // The statements are ended in the reverse order of their beginning, on failure as well as
        // on success.
        EndPhraseInserts(&inserter);
        EndKnownPairs(&pairs);
        EndKnownIds(&known);
        // A file that stops half-way fails the transaction even when every record read was stored.
        return stored && *failure == TextFailure::None;
    });
    if (result != SQLITE_OK) {
        *counts = TextImportCounts();
        // A read failure takes precedence: the store failure it may have caused is not reported.
        if (*failure != TextFailure::None)
            return kTextUnreadable;
        *cause = storeFailure != SQLITE_OK ? storeFailure : result;
        return kTextNotStored;
    }
    return counts->added;
}

bool ImportTextFile(HWND owner, sqlite3 *db, const TextImportContext &context)
{
    wchar_t path[MAX_PATH];
    if (!AskFileName(owner, path, FALSE, L"csv", IDS_FILTER_TEXT))
        return false;
    TextReader reader;
    TextFailure failure = TextFailure::None;
    if (!reader.Open(path, &failure)) {
        ShowTextFailure(owner, failure, 0, path);
        return false;
    }
    // The directives and settings start empty; the dialog fills both when it opens.
    TextImportDialogState state = {db, &reader, path, {}, {}, &context};
    if (DialogBoxParamW(GetResourceModule(), MAKEINTRESOURCEW(IDD_TEXT_IMPORT), owner, TextImportDialog,
                        reinterpret_cast<LPARAM>(&state)) != 1)
        return false;
    // Pairs need both languages: chosen in the main window, or in columns of the file.
    const TextImportSettings &settings = state.settings;
    // With no language chosen in the main window and no language column in the file, every record
    // would be unusable, so the import stops before any change.
    if ((!settings.sourceLanguageId && settings.columns.sourceLanguage < 0) ||
        (!settings.targetLanguageId && settings.columns.targetLanguage < 0)) {
        ShowErrorMessage(owner, IDS_TEXT_NO_LANGUAGES, path);
        return false;
    }
    // Runs only after every check has passed, so a refusal earlier leaves nothing to undo.
    if (context.beforeChange && !context.beforeChange(owner, db))
        return false;
    WorkProgress progress = BeginWorkProgress(owner, IDS_IMPORTING, false);
    ProgressSteps steps = WorkProgressSteps(&progress);
    TextImportCounts counts;
    int line = 0, cause = SQLITE_OK;
    int added = ImportTextRecords(db, &reader, state.directives, state.settings, &counts, &failure, &line, &cause,
                                  &steps);
    EndWorkProgress(&progress);
    if (added == kTextUnreadable)
        ShowTextFailure(owner, failure, line, path);
    else if (added == kTextNotStored)
        ShowStoreFailure(owner, IDS_NOT_IMPORTED, cause, true, path);
    else
        ShowTextSummary(owner, counts);
    // An import whose records were all held or unusable gives false, though it succeeded.
    return added > 0;
}
