// Text helpers: bounded copies, statement formatting.
#include <gtest/gtest.h>

#include <string>

#include "store/statement.h"
#include "store/text.h"

namespace {

// With size n at most n-1 units are copied and a terminator follows, so "abcd" with size 4 gives
// "abc" and size 1 gives only the terminator. The buffer is filled with '#' first, so buffer[size]
// still being '#' shows nothing was written at or past size.
TEST(CopyBounded, CopiesAtMostSizeMinusOneUnitsAndTerminates)
{
    struct Case { std::wstring source; size_t size; std::wstring expected; };
    const Case cases[] = {
        {std::wstring(200, L'a'), 128, std::wstring(127, L'a')},
        {L"short", 128, L"short"},
        {L"abc", 4, L"abc"},
        {L"abcd", 4, L"abc"},
        {L"abc", 1, L""},
        {L"", 8, L""},
    };
    for (const Case &c : cases) {
        std::wstring buffer(300, L'#');
        CopyBounded(&buffer[0], c.source.c_str(), c.size);
        EXPECT_EQ(std::wstring(buffer.c_str()), c.expected) << "size " << c.size;
        EXPECT_EQ(buffer[c.size], L'#') << "wrote past size " << c.size;
    }
}

TEST(FormatStatement, FormatsIdsAndTextsAndRefusesToCut)
{
    wchar_t buffer[64];
    // -2147483647 - 1 spells the lowest int without an out-of-range literal; the trailing "100%"
    // is expected to come through as written.
    ASSERT_TRUE(FormatStatement(buffer, 64, L"SELECT %d,%d,'%s' 100%", -2147483647 - 1, 42, L"x"));
    EXPECT_STREQ(buffer, L"SELECT -2147483648,42,'x' 100%");

    // "abcde" is 5 units plus the terminator, exactly 6. One unit less makes the call fail and
    // leave an empty text instead of a cut one.
    ASSERT_TRUE(FormatStatement(buffer, 6, L"ab%s", L"cde"));
    EXPECT_STREQ(buffer, L"abcde");
    EXPECT_FALSE(FormatStatement(buffer, 5, L"ab%s", L"cde"));
    EXPECT_STREQ(buffer, L"");
    EXPECT_FALSE(FormatStatement(buffer, 3, L"%d", 1234));
    EXPECT_STREQ(buffer, L"");
}

}  // namespace
