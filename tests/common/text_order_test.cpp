// The one order of the program's sorted lists: sort keys, compared as bytes, order texts as
// lstrcmpW does, however long the texts and their keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_order.h"

namespace {

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// The key as the system makes it when asked for its size first.
std::string AskedKey(const std::wstring &text)
{
    int length = static_cast<int>(text.size());
    int size = LCMapStringW(TextOrderLocale(), LCMAP_SORTKEY, text.c_str(), length + 1, nullptr, 0);
    std::string key(static_cast<size_t>(std::max(size, 0)), '\0');
    if (size > 0)
        LCMapStringW(TextOrderLocale(), LCMAP_SORTKEY, text.c_str(), length + 1, reinterpret_cast<LPWSTR>(&key[0]),
                     size);
    return key;
}

TEST(TextOrder, KeysOrderTextsAsLstrcmpW)
{
    // Case, accents, width, punctuation that word sorting skips, digits, blanks, surrogate pairs,
    // combining marks, and texts that begin others.
    const std::vector<std::wstring> texts = {
        L"b", L"B", L"a", L"\u00E1", L"A", L"\u00C1", L"_x", L"-y", L"Z", L"\u00E4", L"ae", L"\u00C6", L"10",
        L"9", L"a b", L"ab", L"a-b", L"\uFF21\uFF22", L"\u00DF", L"ss", L"", L" a", L"co-op", L"coop", L"a'b",
        L"\u4E2D", L"\u3042", L"\U0001F600", L"e\u0301", L"\u00E9", L"abc", L"Abc", L"-", L"--", L"a-",
        std::wstring(5000, L'x'), std::wstring(5000, L'x') + L"y",
    };
    for (const std::wstring &a : texts) {
        for (const std::wstring &b : texts) {
            int keys = CompareTextKeys(TextKey(a.c_str(), static_cast<int>(a.size())),
                                       TextKey(b.c_str(), static_cast<int>(b.size())));
            EXPECT_EQ(Sign(keys), Sign(lstrcmpW(a.c_str(), b.c_str())))
                << testing::PrintToString(a.substr(0, 8)) << " " << testing::PrintToString(b.substr(0, 8));
        }
    }
}

// Keys go one after another into one buffer; each is whole, whether it fitted the room guessed for
// it or its size had to be asked.
TEST(TextOrder, KeysAppendedAreWhole)
{
    const std::vector<std::wstring> texts = {
        L"short", std::wstring(5000, L'w'), std::wstring(300, L'\uFDFA'), std::wstring(300, L'\u00DF'), L"",
    };
    std::string keys = "before";
    size_t start = keys.size();
    for (const std::wstring &text : texts) {
        size_t bytes = AppendTextKey(TextOrderLocale(), text.c_str(), static_cast<int>(text.size()), &keys);
        EXPECT_EQ(keys.substr(start), AskedKey(text)) << testing::PrintToString(text.substr(0, 8));
        EXPECT_EQ(bytes, keys.size() - start);
        start = keys.size();
    }
    EXPECT_EQ(keys.substr(0, 6), "before");
}

}  // namespace
