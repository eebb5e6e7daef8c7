// Delimited text files as programs write them, read from real files: encodings, separators found
// or named, RFC 4180 quoting, directives, and the files that are no text or never end a quote.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/delimited_text.h"
#include "tests/support/temp_folder.h"

namespace {

// Each inner vector holds one record's fields in order, so a whole file's result compares against
// the expected table in one EXPECT_EQ.
typedef std::vector<std::vector<std::wstring>> Records;

// Writes the BOM for the chosen byte order, then splits each 16-bit unit into its low and high
// byte. For example, L"A" (0x0041) becomes FF FE 41 00 little-endian or FE FF 00 41 big-endian.
// Surrogate pairs are already two units and go out unchanged.
std::string Utf16(const std::wstring &text, bool big)
{
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
        bytes += big ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Decodes through the machine's ANSI code page, so the expected fields of the ANSI case match
// whatever that code page makes of the bytes. The buffer holds 64 units with the terminator,
// enough for the short texts given here.
std::wstring Ansi(const std::string &bytes)
{
    wchar_t text[64] = {};
    MultiByteToWideChar(CP_ACP, 0, bytes.c_str(), -1, text, 64);
    return text;
}

struct Read {
    TextFailure failure = TextFailure::None;
    int failureLine = 0;
    TextEncoding encoding = TextEncoding::Utf8;
    TextDirectives directives;
    wchar_t separator = 0;
    Records records;
    std::vector<int> lines;
};

// Opens the file, reads its directives, finds its separator (unless one is named) and reads
// every record.
Read ReadFile(const std::wstring &path)
{
    Read read;
    TextReader reader;
    // When Open fails, the helper returns at once: the failure is the one Open set, and encoding
    // and separator keep their defaults.
    if (!reader.Open(path, &read.failure))
        return read;
    read.encoding = reader.Encoding();
    // The tab is replaced before any record is read. Directives come first because a separator
    // they name overrides sniffing, and StartRecords needs the directives to begin reading
    // records.
    RecordParser parser = {&reader, L'\t'};
    ReadDirectives(&reader, &parser, &read.directives);
    // A separator of 0 means none was named, so SniffSeparator chooses one from the text.
    read.separator = read.directives.separator ? read.directives.separator : SniffSeparator(&reader, read.directives);
    parser.separator = read.separator;
    StartRecords(&reader, &parser, read.directives);
    TextRecord record;
    while (ReadRecord(&parser, &record, &read.failure, &read.failureLine)) {
        read.records.push_back(record.fields);
        read.lines.push_back(record.line);
    }
    return read;
}

TEST(DelimitedText, FilesAsProgramsWriteThem)
{
    const struct {
        const char *what;
        std::string bytes;
        TextEncoding encoding;
        wchar_t separator;
        Records records;
        std::vector<int> lines;
    } cases[] = {
        {"LibreOffice CSV: LF, quoted commas, doubled quotes, a line break in a cell",
         "Category,Source,Target\nFood,\"a, b\",\"say \"\"hi\"\"\"\nFood,\"two\nlines\",x;y|z\n",
         TextEncoding::Utf8, L',',
         {{L"Category", L"Source", L"Target"}, {L"Food", L"a, b", L"say \"hi\""}, {L"Food", L"two\nlines", L"x;y|z"}},
         {1, 2, 3}},
        {"Excel CSV with a BOM, CRLF, a quoted CRLF kept, an empty field, no line end at the end",
         "\xEF\xBB\xBF" "a;\"b\r\nc\";\r\n;x;y",
         TextEncoding::Utf8Bom, L';', {{L"a", L"b\r\nc", L""}, {L"", L"x", L"y"}}, {1, 3}},
        {"tab-separated, spaces kept, a quote inside an unquoted field kept",
         " one \ttw\"o\n\xE6\xBC\xA2\xE5\xAD\x97\t\xF0\x9D\x84\x9E\n", TextEncoding::Utf8, L'\t',
         {{L" one ", L"tw\"o"}, {L"\u6F22\u5B57", L"\U0001D11E"}}, {1, 2}},
        {"UTF-16LE with CRLF", Utf16(L"Source\tTarget\r\nhola\thello\r\n", false), TextEncoding::Utf16LE, L'\t',
         {{L"Source", L"Target"}, {L"hola", L"hello"}}, {1, 2}},
        {"UTF-16BE", Utf16(L"a|b|c\r\nd|e|f\r\n", true), TextEncoding::Utf16BE, L'|',
         {{L"a", L"b", L"c"}, {L"d", L"e", L"f"}}, {1, 2}},
        {"not UTF-8: the ANSI code page", "caf\xE9;th\xE9\n", TextEncoding::Ansi, L';',
         {{Ansi("caf\xE9"), Ansi("th\xE9")}}, {1}},
        {"empty lines and lone CRs end records", "a,b\r\n\r\n\nc,d\re,f", TextEncoding::Utf8, L',',
         {{L"a", L"b"}, {L"c", L"d"}, {L"e", L"f"}}, {1, 4, 5}},
        {"a separator that splits most records the same way wins over one in the texts",
         "I, me\tyo\nyou, too\tt\xC3\xBA\nhe\t\xC3\xA9l\n", TextEncoding::Utf8, L'\t',
         {{L"I, me", L"yo"}, {L"you, too", L"t\u00FA"}, {L"he", L"\u00E9l"}}, {1, 2, 3}},
        {"directives: separator, html, deck column; a # line after them is data",
         "#separator:tab\n#html:true\n#deck column:3\n#not a directive\na<b>b</b>\t&amp;\tDeck\n",
         TextEncoding::Utf8, L'\t', {{L"#not a directive"}, {L"a<b>b</b>", L"&amp;", L"Deck"}}, {4, 5}},
        {"a named separator of one character", "#separator:space\n#columns:Front Back\nuno one\n",
         TextEncoding::Utf8, L' ', {{L"uno", L"one"}}, {3}},
        {"a first row that only looks like a directive is data", "#1: one,uno\n#2: two,dos\n", TextEncoding::Utf8,
         L',', {{L"#1: one", L"uno"}, {L"#2: two", L"dos"}}, {1, 2}},
        {"U+0000 in a UTF-16 file is dropped", Utf16(std::wstring(L"a\0b\tc\r\n", 7), false), TextEncoding::Utf16LE,
         L'\t', {{L"ab", L"c"}}, {1}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        // Each case gets a fresh folder, so no file is left from an earlier case.
        TempFolder folder;
        std::wstring path = folder.File(L"words.txt");
        WriteFileBytes(path, test.bytes);
        Read read = ReadFile(path);
        EXPECT_EQ(read.failure, TextFailure::None);
        EXPECT_EQ(read.encoding, test.encoding);
        EXPECT_EQ(read.separator, test.separator);
        EXPECT_EQ(read.records, test.records);
        EXPECT_EQ(read.lines, test.lines);
    }
}

TEST(DelimitedText, DirectivesAreRead)
{
    TempFolder folder;
    std::wstring path = folder.File(L"deck.txt");
    // Directive names are matched whatever their case, "Pipe" names the separator, and a space
    // after the colon is accepted; the five directive lines are counted before the data.
    WriteFileBytes(path, "#separator:Pipe\n#html:true\n#columns:Front|Back|Deck\n#Category Column: 3\n#guid column:4\nx|y\n");
    Read read = ReadFile(path);
    EXPECT_EQ(read.directives.lines, 5);
    EXPECT_EQ(read.directives.separator, L'|');
    EXPECT_TRUE(read.directives.html);
    EXPECT_EQ(read.directives.categoryColumn, 3);
    EXPECT_EQ(SplitColumns(read.directives.columns, L'|'), (std::vector<std::wstring>{L"Front", L"Back", L"Deck"}));
    EXPECT_EQ(read.records, (Records{{L"x", L"y"}}));
    // Columns the directives claim for other things are not taken for the texts.
    TextColumns columns = DefaultColumns(read.directives);
    // The directive's column numbers start at 1 and DefaultColumns' indices start at 0: "#Category
    // Column: 3" gives category 2. Source and target then take the first unclaimed columns, 0 and
    // 1.
    EXPECT_EQ(columns.category, 2);
    EXPECT_EQ(columns.source, 0);
    EXPECT_EQ(columns.target, 1);
    // Columns 1, 2 and 3 are claimed (indices 0 to 2), so source and target move on to indices 3
    // and 4.
    TextDirectives anki;
    anki.categoryColumn = 3;
    anki.otherColumns = {1, 2};
    columns = DefaultColumns(anki);
    EXPECT_EQ(columns.source, 3);
    EXPECT_EQ(columns.target, 4);
    EXPECT_EQ(columns.category, 2);
    // Directives that claim every column the dialog offers leave the first two.
    TextDirectives greedy;
    // Every column from 1 to 64 is claimed, so none is free and source and target fall back to 0
    // and 1.
    greedy.categoryColumn = 64;
    for (int column = 1; column < 64; column++)
        greedy.otherColumns.push_back(column);
    columns = DefaultColumns(greedy);
    EXPECT_EQ(columns.source, 0);
    EXPECT_EQ(columns.target, 1);
}

TEST(DelimitedText, FilesThatCannotBeReadSaySo)
{
    std::string endless(1 << 21, 'a');
    std::string separators(20000, ',');   // as many fields, each empty
    std::string openQuote = "a,b\nc,\"d\n" + endless;
    const struct {
        const char *what;
        std::string bytes;
        TextFailure failure;
        int line;
    } cases[] = {
        {"empty", "", TextFailure::Empty, 0},
        {"a BOM alone", "\xEF\xBB\xBF", TextFailure::Empty, 0},
        {"NUL bytes without a UTF-16 BOM", std::string("ab\0cd,ef\n", 9), TextFailure::NotText, 0},
        {"a quote never closed", "a,b\n\"c,d\ne,f\ng,h\n", TextFailure::Unterminated, 2},
        {"one endless line", endless, TextFailure::TooLong, 1},
        {"a line of empty fields", "a,b\n" + separators + "\n", TextFailure::TooLong, 2},
        {"a quote open past the longest record", openQuote, TextFailure::Unterminated, 2},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        TempFolder folder;
        std::wstring path = folder.File(L"bad.csv");
        WriteFileBytes(path, test.bytes);
        Read read = ReadFile(path);
        // Empty and NotText are found before any line is read, so their line is 0.
        EXPECT_EQ(read.failure, test.failure);
        EXPECT_EQ(read.failureLine, test.line);
    }
}

// Characters of every length, and surrogate pairs, cut by the pieces the file is read in.
TEST(DelimitedText, CharactersCutByThePiecesReadAreWhole)
{
    // In UTF-8 each line is 19 bytes (2+3+4+1+1+4+2+2); in UTF-16 it is 11 units. Over 12000
    // lines, the boundaries between the pieces the file is read in land at many different offsets
    // within characters.
    for (bool utf16 : {false, true}) {
        SCOPED_TRACE(utf16 ? "UTF-16" : "UTF-8");
        std::wstring line = L"\u00E9\u6F22\U0001D11Ex,\U0001F600\u00FC\r\n";
        std::wstring text;
        for (int i = 0; i < 12000; i++)
            text += line;
        std::string bytes;
        if (utf16) {
            bytes = Utf16(text, false);
        } else {
            // The size is asked first, then the text is converted. No BOM is written, so the
            // reader must recognise UTF-8 from the bytes alone.
            int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
            bytes.resize(static_cast<size_t>(size));
            WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
        }
        TempFolder folder;
        std::wstring path = folder.File(L"long.csv");
        WriteFileBytes(path, bytes);
        Read read = ReadFile(path);
        ASSERT_EQ(read.records.size(), 12000u);
        for (const std::vector<std::wstring> &record : read.records)
            ASSERT_EQ(record, (std::vector<std::wstring>{L"\u00E9\u6F22\U0001D11Ex", L"\U0001F600\u00FC"}));
        EXPECT_EQ(read.lines.back(), 12000);
    }
}

TEST(DelimitedText, HeadingsNameTheColumns)
{
    TextColumns columns;
    // Headings match regardless of case and surrounding spaces: " FRONT " names column 1 as the
    // source.
    EXPECT_TRUE(ReadHeadings({L"Deck", L" FRONT ", L"back", L"Source Language", L"target language"}, &columns));
    EXPECT_EQ(columns.category, 0);
    EXPECT_EQ(columns.source, 1);
    EXPECT_EQ(columns.target, 2);
    EXPECT_EQ(columns.sourceLanguage, 3);
    EXPECT_EQ(columns.targetLanguage, 4);
    TextColumns chinese;
    // Headings in other languages are recognised too, in whatever order they appear.
    EXPECT_TRUE(ReadHeadings({L"\u7FFB\u8B6F", L"\u8A9E\u53E5", L"\u985E\u5225"}, &chinese));
    EXPECT_EQ(chinese.source, 1);
    EXPECT_EQ(chinese.target, 0);
    EXPECT_EQ(chinese.category, 2);
    // One known name is no headings: the first line is a pair.
    TextColumns one;
    // A single known name does not make the row headings; the function returns false and the
    // columns keep 0 and 1.
    EXPECT_FALSE(ReadHeadings({L"hello", L"translation"}, &one));
    EXPECT_EQ(one.source, 0);
    EXPECT_EQ(one.target, 1);
}

TEST(DelimitedText, HtmlBecomesText)
{
    const struct {
        const wchar_t *html, *text;
    } cases[] = {
        {L"<b>bold</b> and <i>it</i>", L"bold and it"},
        {L"a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39;", L"a & b <c> \"d\" 'e'"},
        {L"non&nbsp;breaking", L"non breaking"},
        {L"&#233;&#x6F22;&#x1F600;", L"\u00E9\u6F22\U0001F600"},
        {L"a < b, &unknown; & &#xD800;", L"a < b, &unknown; & &#xD800;"},
        {L"<< <b>x</b> < y", L"x < y"},
        {L"&amp &lt;b&gt; &averyveryverylongname; &#59;", L"&amp <b> &averyveryverylongname; ;"},
    };
    // Tags are dropped and well-formed entities and numeric references are decoded. Anything
    // malformed stays as written: "&amp" without a semicolon, an unknown name, an over-long name,
    // and a reference to a lone surrogate. On failure the html's length is printed.
    for (const auto &test : cases)
        EXPECT_EQ(TextOfHtml(test.html), test.text) << std::wstring(test.html).size();
}

}  // namespace
