// Reading delimited text files as spreadsheets and flash-card programs write them: CSV and
// tab-separated records (RFC 4180 quoting), in UTF-8, UTF-16 or the system's ANSI code page, with
// the leading "#key:value" directive lines of flash-card exports. The file is read in pieces, so
// memory does not grow with its size, and no record may grow past a bound.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

enum class TextEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Ansi };

// Why a file cannot be read as text.
enum class TextFailure {
    None,
    Unreadable,     // it cannot be opened or read
    Empty,          // it holds nothing (a BOM at most)
    NotText,        // NUL bytes without a UTF-16 byte order mark
    Unterminated,   // a quoted field that never ends
    TooLong,        // a record longer than kMostRecordUnits
};

// A record longer than this (in UTF-16 units) stops the reading: a file of one endless line, or
// a quote never closed in a large file, costs no more memory than this.
constexpr size_t kMostRecordUnits = 1 << 20;
// What each field of a record counts towards that limit besides its characters: a record holds
// at most 16,384 fields.
constexpr size_t kFieldUnits = 64;

// Reads the characters of a text file in pieces, decoded to UTF-16, counting lines.
class TextReader {
public:
    TextReader() = default;
    ~TextReader();
    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;

    // Opens the file and finds its encoding: a byte order mark decides; without one, UTF-8 when
    // every byte of the file is valid UTF-8, else the system's ANSI code page. False with failure
    // set (Unreadable, Empty or NotText) when it cannot be read as text.
    bool Open(const std::wstring &path, TextFailure *failure);
    TextEncoding Encoding() const { return encoding_; }
    // The next UTF-16 unit, or -1 at the end (or when the file can no longer be read: Failed).
    int Next()
    {
        if (position_ < decoded_.size())
            return decoded_[position_++];
        return Refill() ? decoded_[position_++] : -1;
    }
    bool Failed() const { return failed_; }
    // Back to the first character, line 1.
    void Rewind();
    // How far the reading is, out of the file's size in bytes.
    long long BytesRead() const { return read_; }
    long long Size() const { return size_; }

private:
    bool Refill();

    HANDLE file_ = INVALID_HANDLE_VALUE;
    TextEncoding encoding_ = TextEncoding::Utf8;
    long long size_ = 0, read_ = 0;
    DWORD start_ = 0;              // bytes of the byte order mark
    std::string pending_;          // bytes read and not yet decoded (a character cut by a piece)
    std::wstring decoded_;
    size_t position_ = 0;
    bool ended_ = false, failed_ = false;
};

// One record: its fields as they stand in the file, and the line it starts on (from 1).
struct TextRecord {
    std::vector<std::wstring> fields;
    int line = 0;
};

// The directive lines a file starts with, "#key:value".
struct TextDirectives {
    int lines = 0;                      // how many lines they take
    wchar_t separator = 0;              // "#separator:", 0 without one
    bool html = false;                  // "#html:true"
    std::wstring columns;               // "#columns:", its value as written
    int categoryColumn = 0;             // "#deck column:" or "#category column:", from 1; 0 without one
    std::vector<int> otherColumns;      // "#guid column:", "#notetype column:", "#tags column:", from 1
};

// Reads the record parser state across calls: the line counter.
struct RecordParser {
    TextReader *reader;
    wchar_t separator;
    int line = 1;
    bool pendingLf = false;   // a CR ended the last record; an LF right after belongs to it
};

// Reads the directive lines at the start of the file, and leaves the reader and parser after them.
void ReadDirectives(TextReader *reader, RecordParser *parser, TextDirectives *directives);

// Puts the reader and parser at the first record, after the directives.
void StartRecords(TextReader *reader, RecordParser *parser, const TextDirectives &directives);

// Reads the next record, skipping empty lines. True with the record; false at the end, or with
// failure set to Unterminated (line: where the quoted field began), TooLong or Unreadable.
bool ReadRecord(RecordParser *parser, TextRecord *record, TextFailure *failure, int *failureLine);

// Of tab, comma, semicolon and pipe, the separator that splits the records most consistently
// into the same number of fields, more than one; reads up to 50 records after the directives of
// each. Tab when none splits them.
wchar_t SniffSeparator(TextReader *reader, const TextDirectives &directives);

// Splits a "#columns:" value by the separator.
std::vector<std::wstring> SplitColumns(const std::wstring &columns, wchar_t separator);

// What a heading names: its column's meaning.
enum class ColumnMeaning { Unknown, Source, Target, Category, SourceLanguage, TargetLanguage };
ColumnMeaning MeaningOfHeading(const std::wstring &heading);

// The columns of the parts of a pair, from 0; -1 when there is none.
struct TextColumns {
    int source = 0, target = 1, category = -1, sourceLanguage = -1, targetLanguage = -1;
};

// The columns before any headings: the category's from the directives, the source and target the
// first two columns that no directive claims.
TextColumns DefaultColumns(const TextDirectives &directives);

// Whether headings name at least two known meanings; columns then gets them (the others keep
// theirs).
bool ReadHeadings(const std::vector<std::wstring> &headings, TextColumns *columns);

// The text of an HTML field: tags removed, the entities &amp; &lt; &gt; &quot; &#39; &nbsp; and
// numeric ones decoded (&nbsp; as a plain space).
std::wstring TextOfHtml(const std::wstring &html);
