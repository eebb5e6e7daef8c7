// File names: the forbidden characters, the names Windows reserves for devices, and the
// escaping that makes a text a file name.
#include <gtest/gtest.h>

#include <string>

#include "common/file_names.h"

namespace {

TEST(IsForbiddenFileNameChar, FindsExactlyTheNineCharactersOverAllUnits)
{
    const std::wstring forbidden = L"\"*/:<>?\\|";
    for (unsigned unit = 0; unit <= 0xFFFF; unit++) {
        bool expected = forbidden.find(static_cast<wchar_t>(unit)) != std::wstring::npos;
        ASSERT_EQ(IsForbiddenFileNameChar(static_cast<wchar_t>(unit), 0, 8), expected)
            << "unit " << unit;
    }
}

TEST(IsForbiddenFileNameChar, SearchesOnlyTheGivenIndexRange)
{
    const std::wstring table = L"\"*/:<>?\\|";
    for (int first = 0; first <= 8; first++)
        for (int last = first - 1; last <= 8; last++)
            for (int index = 0; index <= 8; index++)
                EXPECT_EQ(IsForbiddenFileNameChar(table[index], first, last),
                          index >= first && index <= last)
                    << first << ".." << last << " index " << index;
}

TEST(EscapeFileName, WritesForbiddenCharactersAsPercentCodes)
{
    struct Case { std::wstring text, escaped; };
    const Case cases[] = {
        {L"A/B", L"A%2FB"},
        {L"\"*/:<>?\\|", L"%22%2A%2F%3A%3C%3E%3F%5C%7C"},
        {L"50% d\u00EDas \u65C5\u884C\t.", L"50% d\u00EDas \u65C5\u884C\t."},
        {std::wstring(300, L'a'), std::wstring(259, L'a')},
        {std::wstring(259, L'?'), [] { std::wstring s; for (int i = 0; i < 259; i++) s += L"%3F"; return s; }()},
    };
    for (const Case &c : cases) {
        std::wstring buffer = c.text;
        buffer.resize(3 * 260, L'\0');
        EscapeFileName(&buffer[0]);
        EXPECT_EQ(std::wstring(buffer.c_str()), c.escaped);
    }
}

// One rule for the names Windows reserves: what it opens as a device (which the pronunciation
// cache and the exam pages give a name of their own), and what no new file may be called.
TEST(FileNames, DeviceNamesAndNamesNoFileMayHave)
{
    const struct {
        const wchar_t *name;
        bool device, fileName;
    } cases[] = {
        {L"con", true, false},         {L"CON", true, false},         {L"Prn", true, false},
        {L"aux.old", true, false},     {L"nul.db", true, false},      {L"NUL . x", true, false},
        {L"conin$", true, false},      {L"CONOUT$.txt", true, false}, {L"com1", true, false},
        {L"COM9.txt", true, false},    {L"lpt1", true, false},        {L"Lpt9  .db", true, false},
        {L"com\u00B9", true, false},   {L"LPT\u00B2.x", true, false}, {L"com\u00B3", true, false},
        // Reserved as well, but opened as files: only new files are kept from them.
        {L"com0", false, false},       {L"LPT0.db", false, false},    {L"Com0 .txt", false, false},
        // Ordinary names, however near.
        {L"cons", false, true},        {L"icon", false, true},        {L"con-a", false, true},
        {L" con", false, true},        {L"a.con", false, true},       {L"conin", false, true},
        {L"com10", false, true},       {L"lpt", false, true},         {L"clock$", false, true},
        {L"n.ul", false, true},        {L"com\u00B4", false, true},   {L"Words", false, true},
        {L"d\u00EDas.db", false, true},
        // What no file name may hold, device or not.
        {L"", false, false},           {L"trailing.", false, false},  {L"trailing ", false, false},
        {L"tab\tin", false, false},    {L"what?", false, false},      {L"a/b", false, false},
        {L"con ", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        EXPECT_EQ(IsDeviceName(c.name), c.device);
        EXPECT_EQ(IsWindowsFileName(c.name), c.fileName);
        std::wstring buffer = c.name;
        buffer.resize(buffer.size() + 3, L'\0');
        AvoidDeviceName(&buffer[0]);
        EXPECT_EQ(std::wstring(buffer.c_str()) != c.name, c.device) << "renamed only when a device";
        EXPECT_FALSE(IsDeviceName(buffer.c_str()));
    }
    wchar_t con[8] = L"con";
    AvoidDeviceName(con);
    EXPECT_STREQ(con, L"%63on");
    wchar_t aux[8] = L"AUX.";
    AvoidDeviceName(aux);
    EXPECT_STREQ(aux, L"%41UX.");
}

}  // namespace
