// The order of the program's sorted lists: the order a sorted list view gives its rows by their
// first text, which is lstrcmpW's (the calling thread's locale, no flags). Texts are ordered
// through their sort keys, which, compared as bytes, give that order without a call into the
// system per comparison. Texts whose keys are alike stand as the list view puts them: a row added
// goes before those alike already there. Any thread.
#pragma once

#include <windows.h>

#include <string>

// The locale the order follows: the calling thread's. Rows put in order under one locale are not
// in order under another.
LCID TextOrderLocale();

// Appends the sort key of text (length units, followed by a terminator) under locale to *keys.
// Returns the key's bytes: 0 when the system made none, an empty key sorting first.
size_t AppendTextKey(LCID locale, const wchar_t *text, int length, std::string *keys);

// The sort key of text (length units, followed by a terminator) under TextOrderLocale().
std::string TextKey(const wchar_t *text, int length);

// Below 0, 0 or above 0 as key a sorts before key b, alike, or after it: byte by byte, a key
// before the longer keys it begins.
int CompareTextKeys(const char *a, size_t aBytes, const char *b, size_t bBytes);

inline int CompareTextKeys(const std::string &a, const std::string &b)
{
    return CompareTextKeys(a.data(), a.size(), b.data(), b.size());
}
