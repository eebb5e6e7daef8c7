// The one folding of texts: what each flag makes the same, and what it leaves apart.
#include <gtest/gtest.h>

#include <string>

#include "common/text_fold.h"

namespace {

constexpr unsigned kCaseAndAccents = kFoldCase | kFoldAccents;
constexpr unsigned kAll = kFoldCase | kFoldWidth | kFoldAccents;

TEST(TextFold, WhatEachFoldingMakesTheSame)
{
    struct Case {
        const wchar_t *a, *b;
        unsigned folding;
        bool same;
    } cases[] = {
        // Case, as the user's language reads it, beyond ASCII too.
        {L"\u00C9t\u00E9", L"\u00E9T\u00C9", kFoldCase, true},
        {L"NI\u00D1O", L"ni\u00F1o", kFoldCase, true},
        {L"\u0130stanbul", L"istanbul", kFoldCase, true},
        {L"Stra\u00DFe", L"STRASSE", kFoldCase, true},
        {L"\u1E9E", L"ss", kFoldCase, true},
        {L"\u03BB\u03CC\u03B3\u03BF\u03C2", L"\u039B\u038C\u0393\u039F\u03A3", kFoldCase, true},
        {L"Hola", L"hola", 0, false},
        // A letter composed or as its base and an accent is one text, whatever is folded.
        {L"cafe\u0301", L"CAF\u00C9", kFoldCase, true},
        {L"caf\u00E9", L"cafe\u0301", 0, true},
        {L"\uD55C", L"\u1112\u1161\u11AB", 0, true},
        // Case alone leaves accents and widths apart.
        {L"caf\u00E9", L"cafe", kFoldCase, false},
        {L"\uFF21\uFF22\uFF23", L"abc", kFoldCase, false},
        {L"\uFF76\uFF9E\uFF72\uFF84\uFF9E", L"\u30AC\u30A4\u30C9", kFoldCase, false},
        // Width: full-width Latin, the ideographic space and half-width kana as the ordinary forms.
        {L"\uFF21\uFF22\uFF23", L"ABC", kFoldWidth, true},
        {L"\uFF21\uFF22\uFF23", L"abc", kFoldCase | kFoldWidth, true},
        {L"\uFF76\uFF9E\uFF72\uFF84\uFF9E", L"\u30AC\u30A4\u30C9", kFoldWidth, true},
        {L"\u3000a\uFF01", L" a!", kFoldWidth, true},
        {L"\uFF21", L"a", kFoldWidth, false},
        // Accents of Latin, Greek and Cyrillic letters, composed or not.
        {L"buenos d\u00EDas", L"buenos dias", kFoldAccents, true},
        {L"Buenos D\u00EDas", L"buenos dias", kCaseAndAccents, true},
        {L"Buenos D\u00EDas", L"buenos dias", kFoldAccents, false},
        {L"pin\u0303a", L"pina", kFoldAccents, true},
        {L"Vi\u1EC7t", L"viet", kCaseAndAccents, true},
        {L"\u0401\u0436", L"\u0435\u0436", kCaseAndAccents, true},
        {L"\u03AC", L"\u03B1", kFoldAccents, true},
        // ... but not letters of their own, nor what kana's voicing marks make another sound.
        {L"\u00F8", L"o", kAll, false},
        {L"\u0142", L"l", kAll, false},
        {L"\u00DF", L"s", kAll, false},
        {L"\u304C", L"\u304B", kAll, false},
        {L"\uFF76\uFF9E", L"\u30AB", kAll, false},
        // Hangul syllables decompose into jamo and come back whole.
        {L"\uD55C\uAD6D\uC5B4", L"\uD55C\uAD6D\uC5B4", kAll, true},
        {L"\uD55C", L"\u1112\u1161", kAll, false},
        {L"", L"", kAll, true},
        {L"a", L"", kAll, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.a)) + " / " + testing::PrintToString(std::wstring(c.b)) +
                     " folding " + std::to_string(c.folding));
        EXPECT_EQ(SameText(c.a, c.b, c.folding), c.same);
        EXPECT_EQ(SameText(c.b, c.a, c.folding), c.same);
    }
}

TEST(TextFold, FoldedForms)
{
    EXPECT_EQ(Folded(L"Stra\u00DFe", kFoldCase), L"strasse");
    EXPECT_EQ(Folded(L"\u0130stanbul", kFoldCase), L"istanbul");
    EXPECT_EQ(Folded(L"Buenos D\u00EDas", kCaseAndAccents), L"buenos dias");
    EXPECT_EQ(Folded(L"\uFF76\uFF9E\uFF72\uFF84\uFF9E", kFoldWidth), L"\u30AC\u30A4\u30C9");
    EXPECT_EQ(Folded(L"e\u0301", 0), L"\u00E9");
    // A text the system may refuse to normalise (half a surrogate pair) still has its case folded.
    std::wstring broken = std::wstring(L"\xD800") + L"\u00C9e\u0301";
    EXPECT_EQ(Folded(broken, kAll)[0], L'\xD800');
    EXPECT_TRUE(SameText(broken, std::wstring(L"\xD800") + L"\u00E9e\u0301", kAll));
    EXPECT_EQ(Folded(L"\U0001F600A", kAll), L"\U0001F600a");
}

TEST(TextFold, HoldsAndStartsWith)
{
    std::wstring scratch;
    std::wstring wanted = Folded(L"ASSE", kFoldCase);
    EXPECT_TRUE(HoldsText(L"Stra\u00DFe", wanted, false, &scratch));
    EXPECT_FALSE(HoldsText(L"Stra\u00DFe", L"ASSE", true, &scratch)) << "exact: as typed";
    EXPECT_TRUE(HoldsText(L"STRASSE", L"ASSE", true, &scratch));
    EXPECT_TRUE(HoldsText(L"anything", L"", false, &scratch));
    std::wstring start = Folded(L"\u0130ST", kFoldCase);
    EXPECT_TRUE(StartsOrEquals(L"Istanbul", start, true, &scratch));
    EXPECT_FALSE(StartsOrEquals(L"Istanbul", start, false, &scratch));
    EXPECT_TRUE(StartsOrEquals(L"ist", start, false, &scratch));
    EXPECT_FALSE(StartsOrEquals(L"Ankara", start, true, &scratch));
}

}  // namespace
