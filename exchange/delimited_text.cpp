/*
 * Opens a text file, settles its encoding from a byte order mark or a full pass over its bytes,
 * and then hands out UTF-16 units one at a time through TextReader::Next, which decodes the file
 * in pieces cut so that no character is split. RecordParser carries the line count and a pending
 * CR between calls, and ReadLine and ReadRecord share it. ReadDirectives reads the leading
 * "#key:value" lines and leaves the reader on the first record; ReadRecord then runs a quoting
 * state machine over the units. SniffSeparator parses the same records once per candidate and ends
 * with a Rewind, so StartRecords must run again before records are read. Headings and directives
 * are turned into column numbers, and TextOfHtml strips tags and entities from a field.
 */
#include "exchange/delimited_text.h"

#include <algorithm>

#include "common/text_fold.h"

namespace {

// The file is read in pieces of this size.
constexpr DWORD kPieceBytes = 1 << 16;
// A directive line longer than this is no directive.
constexpr size_t kLongestDirective = 1 << 16;
// The records a separator is judged on.
constexpr int kSniffedRecords = 50;

// Whether bytes continue valid UTF-8, with state the continuation bytes still wanted and lower,
// upper the range the next one must fall in (for overlong forms and surrogates).
struct Utf8Check {
    // Continuation bytes still expected after a lead byte; 0 between characters.
    int wanted = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    // Once false it stays false, and Open stops feeding bytes to Take.
    bool valid = true;

    void Take(unsigned char byte)
    {
        if (wanted > 0) {
            if (byte < lower || byte > upper) {
                valid = false;
                return;
            }
            wanted--;
            // Only the first continuation byte after E0, ED, F0 or F4 gets a narrowed range, so
            // every later one goes back to 80..BF.
            lower = 0x80;
            upper = 0xBF;
            return;
        }
        if (byte < 0x80)
            return;
        // C0 and C1 would start overlong forms of ASCII, so they fall to the else branch with
        // F5..FF and stray continuation bytes; E0 then demands A0..BF, ED allows at most 9F
        // (keeping out surrogates), F0 demands 90..BF and F4 allows at most 8F.
        if (byte >= 0xC2 && byte <= 0xDF) {
            wanted = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            wanted = 2;
            lower = byte == 0xE0 ? 0xA0 : 0x80;
            upper = byte == 0xED ? 0x9F : 0xBF;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            wanted = 3;
            lower = byte == 0xF0 ? 0x90 : 0x80;
            upper = byte == 0xF4 ? 0x8F : 0xBF;
        } else {
            valid = false;
        }
    }
};

// Where to cut bytes so that no UTF-8 character is split: the start of an unfinished one at the end.
size_t Utf8Cut(const std::string &bytes)
{
    size_t size = bytes.size();
    // Looks back at most four bytes for the last byte that is not a continuation byte. Example:
    // "... E3 81" has 81 at back 1 and E3 at back 2; a three-byte length is greater than 2, so the
    // cut is size - 2 and E3 81 wait for the next piece.
    for (size_t back = 1; back <= 4 && back <= size; back++) {
        unsigned char byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        // An ASCII byte counts as length 1, so bytes ending in ASCII are never cut.
        size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    // Four trailing continuation bytes give no lead byte, and nothing is held back.
    return size;
}

// Where to cut bytes of the ANSI code page so that no double-byte character is split: after the
// last line feed, which is never the second byte of one; without one, by walking the characters.
size_t AnsiCut(const std::string &bytes)
{
    size_t feed = bytes.find_last_of('\n');
    if (feed != std::string::npos)
        return feed + 1;
    // The walk starts from pending_'s first byte, which each earlier cut left on the first byte of
    // a character.
    size_t i = 0;
    while (i < bytes.size())
        i += IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(bytes[i])) ? 2 : 1;
    // A lead byte in the last place makes i overshoot by one, and the cut goes before it. Example:
    // with three bytes and a lead byte at index 2, i runs 0, 1, 2, 4, and the cut is at 2.
    return i > bytes.size() ? bytes.size() - 1 : bytes.size();
}

void Decode(UINT codePage, const char *bytes, size_t size, std::wstring *out)
{
    out->clear();
    if (size == 0)
        return;
    // The first call only measures the output and the second fills it; a conversion the system
    // refuses leaves out empty.
    int units = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), nullptr, 0);
    out->resize(static_cast<size_t>(units > 0 ? units : 0));
    if (units > 0)
        MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), &(*out)[0], units);
}

std::wstring Trimmed(const std::wstring &text)
{
    // Only spaces and tabs count as blank, and all-blank text gives an empty string; the last
    // non-blank position is always found once the first is.
    size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// Reads one raw line (its end not included). False at the end of the file.
bool ReadLine(RecordParser *parser, std::wstring *line)
{
    line->clear();
    int c = parser->reader->Next();
    // A CR that ended the previous line set pendingLf, so an LF right after it is swallowed here
    // rather than read as an empty line.
    if (parser->pendingLf) {
        parser->pendingLf = false;
        if (c == L'\n')
            c = parser->reader->Next();
    }
    // A last line without a line end still counts; only a read that starts at the end returns
    // false.
    if (c < 0)
        return false;
    for (; c >= 0; c = parser->reader->Next()) {
        if (c == L'\n')
            break;
        if (c == L'\r') {
            parser->pendingLf = true;
            break;
        }
        // Storing stops at kLongestDirective + 1 units, which is enough for IsDirective to reject
        // the line as too long.
        if (line->size() <= kLongestDirective)
            line->push_back(static_cast<wchar_t>(c));
    }
    parser->line++;
    return true;
}

// "#key:value" with a key of letters and spaces, as flash-card programs write them: a first row
// such as "#1: hello" is data.
bool IsDirective(const std::wstring &line)
{
    size_t colon = line.find(L':');
    // colon == 1 rejects "#:..." with no key at all; a key of only spaces passes here and trims to
    // an empty key, which matches no key in ReadDirectives.
    if (line.size() < 2 || line.size() > kLongestDirective || line[0] != L'#' || colon == std::wstring::npos ||
        colon == 1)
        return false;
    for (size_t i = 1; i < colon; i++)
        if (!((line[i] >= L'a' && line[i] <= L'z') || (line[i] >= L'A' && line[i] <= L'Z') || line[i] == L' '))
            return false;
    return true;
}

void SkipLines(TextReader *reader, RecordParser *parser, int lines)
{
    // The reader only goes forward, so skipping means reading from the start again; afterwards
    // parser->line is lines + 1, or less when the file ends first.
    reader->Rewind();
    parser->line = 1;
    parser->pendingLf = false;
    std::wstring line;
    for (int i = 0; i < lines && ReadLine(parser, &line); i++) {
    }
}

}  // namespace

TextReader::~TextReader()
{
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
}

bool TextReader::Open(const std::wstring &path, TextFailure *failure)
{
    *failure = TextFailure::Unreadable;
    // Sharing write access lets the file be read while another program still has it open for
    // writing.
    file_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    LARGE_INTEGER size = {};
    if (file_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(file_, &size))
        return false;
    size_ = size.QuadPart;
    unsigned char mark[3] = {};
    DWORD got = 0;
    if (!ReadFile(file_, mark, 3, &got, nullptr))
        return false;
    // Without a mark, encoding_ keeps its default Utf8 and start_ stays 0.
    if (got >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
        encoding_ = TextEncoding::Utf8Bom;
        start_ = 3;
    } else if (got >= 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
        encoding_ = TextEncoding::Utf16LE;
        start_ = 2;
    } else if (got >= 2 && mark[0] == 0xFE && mark[1] == 0xFF) {
        encoding_ = TextEncoding::Utf16BE;
        start_ = 2;
    }
    // Example: a file of just EF BB BF has size 3, equal to start_, and is Empty, as is a file of
    // zero bytes.
    if (size_ <= start_) {
        *failure = TextFailure::Empty;
        return false;
    }
    // Without UTF-16's mark, a NUL byte means the file is not text; and UTF-8 it is only when
    // every byte of it says so. One pass over the file, a piece at a time.
    if (encoding_ != TextEncoding::Utf16LE && encoding_ != TextEncoding::Utf16BE) {
        // Rewind places the file pointer at start_, so the pass skips the mark; a Utf8Bom file is
        // still checked for NUL bytes, but its encoding is never changed.
        Rewind();
        Utf8Check check;
        std::string piece(kPieceBytes, '\0');
        while (ReadFile(file_, &piece[0], kPieceBytes, &got, nullptr) && got > 0) {
            for (DWORD i = 0; i < got; i++) {
                unsigned char byte = static_cast<unsigned char>(piece[i]);
                if (byte == 0) {
                    *failure = TextFailure::NotText;
                    return false;
                }
                // After the first invalid byte the pass keeps going only to look for NUL bytes, so
                // it reads the whole file unless one turns up.
                if (check.valid)
                    check.Take(byte);
            }
        }
        // wanted > 0 here means the file ends in the middle of a character.
        if (encoding_ == TextEncoding::Utf8 && (!check.valid || check.wanted > 0))
            encoding_ = TextEncoding::Ansi;
    }
    // The pass moved the file pointer; reading has to begin again at start_.
    Rewind();
    *failure = TextFailure::None;
    return true;
}

void TextReader::Rewind()
{
    LARGE_INTEGER start = {};
    start.QuadPart = start_;
    // A seek that works also clears an earlier read failure.
    failed_ = !SetFilePointerEx(file_, start, nullptr, FILE_BEGIN);
    // BytesRead counts the mark bytes, so it can reach Size.
    read_ = start_;
    pending_.clear();
    decoded_.clear();
    position_ = 0;
    ended_ = false;
}

bool TextReader::Refill()
{
    decoded_.clear();
    position_ = 0;
    // Loops because a piece can decode to nothing, for instance when all its bytes are held back
    // as an unfinished character.
    while (decoded_.empty() && !ended_ && !failed_) {
        size_t had = pending_.size();
        pending_.resize(had + kPieceBytes);
        DWORD got = 0;
        if (!ReadFile(file_, &pending_[had], kPieceBytes, &got, nullptr)) {
            failed_ = true;
            return false;
        }
        pending_.resize(had + got);
        read_ += got;
        // ReadFile reports 0 bytes only at the end of the file; that last pass decodes whatever is
        // left, unfinished characters included.
        ended_ = got == 0;
        size_t cut = pending_.size();
        switch (encoding_) {
        case TextEncoding::Utf8:
        case TextEncoding::Utf8Bom:
            cut = ended_ ? cut : Utf8Cut(pending_);
            Decode(CP_UTF8, pending_.data(), cut, &decoded_);
            break;
        case TextEncoding::Ansi:
            cut = ended_ ? cut : AnsiCut(pending_);
            Decode(CP_ACP, pending_.data(), cut, &decoded_);
            break;
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE: {
            cut -= cut % 2;
            decoded_.resize(cut / 2);
            bool big = encoding_ == TextEncoding::Utf16BE;
            for (size_t i = 0; i < cut / 2; i++) {
                unsigned char a = static_cast<unsigned char>(pending_[2 * i]);
                unsigned char b = static_cast<unsigned char>(pending_[2 * i + 1]);
                // Example: little-endian bytes 41 00 give a = 0x41 and b = 0x00, so the unit is
                // 0x0041.
                decoded_[i] = static_cast<wchar_t>(big ? (a << 8) | b : (b << 8) | a);
            }
            // A surrogate pair cut by the piece waits for its second half.
            if (!ended_ && !decoded_.empty() && decoded_.back() >= 0xD800 && decoded_.back() <= 0xDBFF) {
                decoded_.pop_back();
                cut -= 2;
            }
            if (ended_ && cut < pending_.size())
                decoded_.push_back(L'\xFFFD');   // an odd byte at the end
            break;
        }
        }
        // Only the decoded bytes go; the rest stays at the front of pending_ for the next piece.
        pending_.erase(0, std::min(cut, pending_.size()));
        if (ended_)
            pending_.clear();
    }
    return !decoded_.empty();
}

void ReadDirectives(TextReader *reader, RecordParser *parser, TextDirectives *directives)
{
    *directives = TextDirectives();
    // The directives are read from the first line, whatever the reader's position was.
    reader->Rewind();
    parser->line = 1;
    parser->pendingLf = false;
    std::wstring line;
    // The first line that is no directive has been read by the time the loop stops, which is why
    // SkipLines reads the file again up to the same point.
    while (ReadLine(parser, &line) && IsDirective(line)) {
        directives->lines++;
        size_t colon = line.find(L':');
        // The key runs from after the "#" up to the colon and is trimmed and folded, so
        // comparisons below use that form.
        std::wstring key = Folded(Trimmed(line.substr(1, colon - 1)), kFoldCase);
        // The untrimmed value is kept so a lone space or tab can be the separator: "#separator: "
        // gives a value of one space, while "#separator: ;" gives ";" through word.
        std::wstring value = line.substr(colon + 1);
        std::wstring word = Folded(Trimmed(value), kFoldCase);
        if (key == L"separator") {
            directives->separator = word == L"tab"         ? L'\t'
                                  : word == L"comma"       ? L','
                                  : word == L"semicolon"   ? L';'
                                  : word == L"pipe"        ? L'|'
                                  : word == L"space"       ? L' '
                                  : value.size() == 1      ? value[0]
                                  : word.size() == 1       ? word[0]
                                                           : 0;
        } else if (key == L"html") {
            directives->html = word == L"true";
        } else if (key == L"columns") {
            directives->columns = value;
        } else if (key == L"deck column" || key == L"category column") {
            // _wtoi gives 0 for text that is no number, and negatives are clamped to 0, which
            // means no category column.
            directives->categoryColumn = std::max(0, _wtoi(word.c_str()));
        } else if (key == L"guid column" || key == L"notetype column" || key == L"tags column") {
            // Only positive column numbers are kept, and duplicates stay.
            if (_wtoi(word.c_str()) > 0)
                directives->otherColumns.push_back(_wtoi(word.c_str()));
        }
    }
    SkipLines(reader, parser, directives->lines);
}

void StartRecords(TextReader *reader, RecordParser *parser, const TextDirectives &directives)
{
    // The directives must come from ReadDirectives on this same file, or the wrong number of lines
    // is skipped.
    SkipLines(reader, parser, directives.lines);
}

bool ReadRecord(RecordParser *parser, TextRecord *record, TextFailure *failure, int *failureLine)
{
    // QuoteInQuoted follows a quote inside a quoted field: it is either the closing quote or the
    // first of a doubled "".
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    *failure = TextFailure::None;
    // The record's strings are reused from one record to the next: no allocation per field.
    std::vector<std::wstring> &fields = record->fields;
    // The number of fields in use in this record; fields left over from a longer earlier record
    // are cut off on every return.
    size_t count = 0;
    auto newField = [&fields, &count]() -> std::wstring * {
        if (count == fields.size())
            fields.emplace_back();
        std::wstring *field = &fields[count++];
        field->clear();
        return field;
    };
    record->line = parser->line;
    std::wstring *field = newField();
    State state = State::FieldStart;
    // Counts every unit stored or consumed, plus kFieldUnits for each separator, against
    // kMostRecordUnits.
    size_t units = 0;
    int quoteLine = 0;
    bool started = false;   // a character of the record has been read
    for (;;) {
        int c = parser->reader->Next();
        if (parser->pendingLf) {
            parser->pendingLf = false;
            if (c == L'\n')
                c = parser->reader->Next();
        }
        // Tells a read failure apart from the end of the file, since Next gives -1 for both.
        if (c < 0 && parser->reader->Failed()) {
            *failure = TextFailure::Unreadable;
            fields.resize(count);
            return false;
        }
        if (!started) {
            // Moves the start line past any empty lines skipped before the first character.
            record->line = parser->line;
            started = c >= 0;
        }
        // U+0000 (in a UTF-16 file) has no place in a stored text: it would cut it short.
        if (c == 0)
            continue;
        if (state == State::Quoted) {
            if (c < 0) {
                *failure = TextFailure::Unterminated;
                *failureLine = quoteLine;
                fields.resize(count);
                return false;
            }
            if (c == L'"')
                state = State::QuoteInQuoted;
            else
                field->push_back(static_cast<wchar_t>(c));
            // A line end inside quotes belongs to the field text but still advances the line
            // count, so later records keep correct line numbers.
            if (c == L'\n')
                parser->line++;
        } else if (c == static_cast<int>(parser->separator) && c >= 0) {
            field = newField();
            state = State::FieldStart;
            // A field costs memory of its own, however short: many empty ones are a long record.
            units += kFieldUnits;
        } else if (c < 0 || c == L'\n' || c == L'\r') {
            if (c >= 0)
                parser->line++;
            // A CR marks pendingLf so that the LF of a CRLF is dropped on the next read instead of
            // ending an empty record.
            parser->pendingLf = c == L'\r';
            // Only a line with no character at all is skipped: a line holding just "" ends in
            // QuoteInQuoted and makes a record of one empty field.
            bool emptyLine = state == State::FieldStart && count == 1;
            if (emptyLine) {
                // An empty last line gives false with failure None, the same as the plain end of
                // the file.
                if (c < 0) {
                    fields.clear();
                    return false;
                }
                started = false;
                units = 0;
                continue;
            }
            // The end of the file after some text returns that last record; the next call then
            // returns false.
            fields.resize(count);
            return true;
        } else if (state == State::FieldStart && c == L'"') {
            state = State::Quoted;
            quoteLine = parser->line;
        } else if (state == State::QuoteInQuoted && c == L'"') {
            field->push_back(L'"');
            state = State::Quoted;
        } else {
            // Text after a closing quote is kept as it stands, as spreadsheets read it.
            field->push_back(static_cast<wchar_t>(c));
            state = State::Unquoted;
        }
        // The limit is checked after every unit, so a record stops as soon as it passes
        // kMostRecordUnits rather than at its end.
        if (++units > kMostRecordUnits) {
            // A quote still open this far on is far more likely never closed than closed later.
            bool quoted = state == State::Quoted;
            *failure = quoted ? TextFailure::Unterminated : TextFailure::TooLong;
            *failureLine = quoted ? quoteLine : record->line;
            fields.resize(count);
            return false;
        }
    }
}

wchar_t SniffSeparator(TextReader *reader, const TextDirectives &directives)
{
    const wchar_t candidates[] = {L'\t', L',', L';', L'|'};
    wchar_t best = L'\t';
    int bestAgreeing = 0, bestFields = 1;
    for (wchar_t candidate : candidates) {
        // A fresh parser for each candidate, so one pass leaves no line count or pending CR for
        // the next.
        RecordParser parser = {reader, candidate};
        SkipLines(reader, &parser, directives.lines);
        std::vector<int> counts;
        TextRecord record;
        TextFailure failure;
        int line = 0;
        while (counts.size() < kSniffedRecords && ReadRecord(&parser, &record, &failure, &line))
            counts.push_back(static_cast<int>(record.fields.size()));
        // The number of fields most records have, and how many have it.
        int fields = 1, agreeing = 0;
        for (int count : counts) {
            int same = static_cast<int>(std::count(counts.begin(), counts.end(), count));
            // A count of one field never wins; on equal agreement the larger field count wins.
            if (count > 1 && (same > agreeing || (same == agreeing && count > fields))) {
                fields = count;
                agreeing = same;
            }
        }
        // agreeing > 0 keeps candidates that all scored nothing from displacing tab; on full ties
        // the earlier candidate stays.
        if (agreeing > bestAgreeing || (agreeing == bestAgreeing && agreeing > 0 && fields > bestFields)) {
            best = candidate;
            bestAgreeing = agreeing;
            bestFields = fields;
        }
    }
    // The reader is left at the first character of the file, directives included.
    reader->Rewind();
    return best;
}

TextColumns DefaultColumns(const TextDirectives &directives)
{
    TextColumns columns;
    // A categoryColumn of 0 gives -1, no category.
    columns.category = directives.categoryColumn - 1;
    std::vector<int> free;
    // Column numbers from 1 go in, numbers from 0 come out. Example: category column 1 and tags
    // column 3 leave 2 and 4 free, so source is 1 and target 3.
    for (int column = 1; free.size() < 2 && column <= 64; column++)
        if (column != directives.categoryColumn &&
            std::find(directives.otherColumns.begin(), directives.otherColumns.end(), column) ==
                directives.otherColumns.end())
            free.push_back(column - 1);
    // Directives that claim every column leave the first two.
    columns.source = free.size() > 0 ? free[0] : 0;
    // With a single free column among the first 64, the target is the column right after the
    // source.
    columns.target = free.size() > 1 ? free[1] : columns.source + 1;
    return columns;
}

std::vector<std::wstring> SplitColumns(const std::wstring &columns, wchar_t separator)
{
    // There is no quoting, and empty parts are kept: "" gives one empty part, "a,,b" gives three,
    // and a trailing separator adds an empty last part.
    std::vector<std::wstring> parts;
    size_t from = 0;
    for (;;) {
        size_t at = columns.find(separator, from);
        parts.push_back(columns.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
        if (at == std::wstring::npos)
            return parts;
        from = at + 1;
    }
}

ColumnMeaning MeaningOfHeading(const std::wstring &heading)
{
    // Headings must match a name exactly after trimming and folding; "front side" matches nothing.
    std::wstring name = Folded(Trimmed(heading), kFoldCase);
    for (const wchar_t *source : {L"source", L"phrase", L"front", L"term", L"\u8A9E\u53E5"})
        if (name == source)
            return ColumnMeaning::Source;
    for (const wchar_t *target : {L"target", L"translation", L"back", L"definition", L"\u7FFB\u8B6F"})
        if (name == target)
            return ColumnMeaning::Target;
    for (const wchar_t *category : {L"category", L"deck", L"\u985E\u5225"})
        if (name == category)
            return ColumnMeaning::Category;
    if (name == L"source language")
        return ColumnMeaning::SourceLanguage;
    if (name == L"target language")
        return ColumnMeaning::TargetLanguage;
    return ColumnMeaning::Unknown;
}

bool ReadHeadings(const std::vector<std::wstring> &headings, TextColumns *columns)
{
    // Indexed by the ColumnMeaning value, from Unknown at 0 to TargetLanguage at 5, the same order
    // as into below.
    int found[6] = {-1, -1, -1, -1, -1, -1};
    int known = 0;
    for (size_t i = 0; i < headings.size(); i++) {
        int meaning = static_cast<int>(MeaningOfHeading(headings[i]));
        // The first heading with a meaning wins it; later duplicates neither replace it nor count.
        if (meaning != 0 && found[meaning] < 0) {
            found[meaning] = static_cast<int>(i);
            known++;
        }
    }
    // Example: "Front", "Back", "Notes" set source 0 and target 1 and give true; a single known
    // heading leaves columns untouched.
    if (known < 2)
        return false;
    int *into[6] = {nullptr, &columns->source, &columns->target, &columns->category, &columns->sourceLanguage,
                    &columns->targetLanguage};
    for (int meaning = 1; meaning < 6; meaning++)
        if (found[meaning] >= 0)
            *into[meaning] = found[meaning];
    return true;
}

std::wstring TextOfHtml(const std::wstring &html)
{
    std::wstring text;
    text.reserve(html.size());
    // Once a '<' has no '>' after it, none after it has: each character is looked at a bounded
    // number of times, however many '<' and '&' a field holds.
    bool closingLeft = true;
    for (size_t i = 0; i < html.size(); i++) {
        wchar_t c = html[i];
        if (c == L'<' && closingLeft) {
            // Everything from '<' to the next '>' goes, the text between included.
            size_t end = html.find(L'>', i);
            if (end != std::wstring::npos) {
                i = end;
                continue;
            }
            // This '<' stays as text, and no later '<' looks for a '>'.
            closingLeft = false;
        }
        if (c == L'&') {
            // An entity ends within ten characters.
            size_t end = std::wstring::npos;
            // The ';' must come within ten characters after the '&'; otherwise the '&' stays as
            // plain text.
            for (size_t j = i + 1; j < html.size() && j <= i + 10 && end == std::wstring::npos; j++)
                if (html[j] == L';')
                    end = j;
            if (end != std::wstring::npos) {
                std::wstring name = html.substr(i + 1, end - i - 1);
                unsigned long code = 0;
                if (name == L"amp")
                    code = L'&';
                else if (name == L"lt")
                    code = L'<';
                else if (name == L"gt")
                    code = L'>';
                else if (name == L"quot")
                    code = L'"';
                else if (name == L"nbsp")
                    code = L' ';
                else if (name.size() > 1 && name[0] == L'#')
                    code = (name[1] == L'x' || name[1] == L'X') ? wcstoul(name.c_str() + 2, nullptr, 16)
                                                                : wcstoul(name.c_str() + 1, nullptr, 10);
                // Zero, values past U+10FFFF (an overflowing number among them) and lone
                // surrogates leave the entity as it stands.
                if (code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                    if (code >= 0x10000) {
                        // Example: "&#x1F600;" gives 0xF600 after subtracting, so the units are
                        // 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
                        code -= 0x10000;
                        text.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
                        text.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
                    } else {
                        text.push_back(static_cast<wchar_t>(code));
                    }
                    i = end;
                    continue;
                }
            }
        }
        text.push_back(c);
    }
    return text;
}
