// Importing pairs from a delimited text file (CSV, tab-separated) through dialog resource 10, and
// exporting them to one. Main thread only.
#pragma once

#include <windows.h>

#include <string>

#include "common/progress_steps.h"
#include "exchange/delimited_text.h"

struct sqlite3;

// How the records of a file become pairs; the import dialog fills it, with the file's own
// directives as its defaults.
struct TextImportSettings {
    wchar_t separator = L'\t';
    bool html = false;
    bool headings = false;              // the first record names the columns and is no pair
    TextColumns columns;
    std::wstring defaultCategory;       // for records without a category of their own
    bool skipHeld = true;               // pairs the store holds already are not stored again
    long long sourceLanguageId = 0;     // for records without language codes of their own
    long long targetLanguageId = 0;
};

struct TextImportCounts {
    int added = 0;
    int held = 0;                       // skipped: the store holds them already
    int unusable = 0;                   // records without a source or target text, or a language
    int firstUnusableLine = 0;
};

// What ImportTextRecords returns when nothing was stored (otherwise the pairs added).
constexpr int kTextUnreadable = -1;   // the file could not be read to its end: failure says why
constexpr int kTextNotStored = -2;    // the store failed: cause is SQLite's code

// Stores the pairs of the records after the directives, in one transaction, which the whole file
// must be read for: a file that stops half-way (an unterminated quote, a record too long, a read
// failing) or a store that fails leaves the store as it was. steps, when given, is told now and
// then the bytes read out of the file's size; the import runs to its end whatever it returns.
int ImportTextRecords(sqlite3 *db, TextReader *reader, const TextDirectives &directives,
                      const TextImportSettings &settings, TextImportCounts *counts, TextFailure *failure,
                      int *failureLine, int *cause, const ProgressSteps *steps = nullptr);

// What the main window hands the import: its selected category (0: none) and languages.
struct TextImportContext {
    long long categoryId;
    std::wstring categoryName;
    long long sourceLanguageId;
    long long targetLanguageId;
    // Runs once the import is decided on; false stops it there, with nothing changed.
    bool (*beforeChange)(HWND owner, sqlite3 *db);
};

// What the dialog works on: the open file, its directives, and the settings it fills.
struct TextImportDialogState {
    sqlite3 *db;
    TextReader *reader;
    std::wstring path;
    TextDirectives directives;
    TextImportSettings settings;
    const TextImportContext *context;
};

// Dialog procedure of the import dialog; lParam of WM_INITDIALOG is a TextImportDialogState.
// Ends with 1 (OK: settings hold the choices) or 0.
INT_PTR CALLBACK TextImportDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Asks for a text file and its settings and imports it; a message says what was added, skipped
// and of no use, or why nothing was. True when pairs were added.
bool ImportTextFile(HWND owner, sqlite3 *db, const TextImportContext &context);

// Writes the pairs of the category (0: every pair) to path as UTF-8 with a byte order mark, CRLF
// line ends, the headings "category,source,target,source language,target language" and RFC 4180
// quoting, separated by separator. True when the file was written whole; a failure leaves
// whatever was at path untouched.
bool WriteTextFile(sqlite3 *db, long long categoryId, wchar_t separator, const std::wstring &path);

// Asks where to (CSV or tab-separated, by the type or the extension typed) and writes the file.
void ExportTextFile(HWND owner, sqlite3 *db, long long categoryId);
