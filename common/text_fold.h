// One notion of "the same text" wherever the program compares texts loosely: Find and typing
// ahead in the phrase list, the quiz's answer check, a text file's headings and directives, a
// workbook's encoding name, the paths of a merge. Texts are folded into a form compared unit by
// unit, so a text can be folded once and compared with many (a search over a large list stays
// fast). A letter written composed (é) or as its base and an accent (e and U+0301) is always the
// same text. Any thread: the tables are made once and only read.
#pragma once

#include <stddef.h>

#include <string>

// What a fold leaves out; the flags combine.
enum TextFolding : unsigned {
    // Case as the user's language reads it, for every language at once: İ and i, ß and SS, σ and ς.
    kFoldCase = 1,
    // The width forms as the characters they stand for: full-width Ａ and A, the ideographic space
    // and the space, half-width ｶﾞ and ガ.
    kFoldWidth = 2,
    // The accents of Latin, Greek and Cyrillic letters (the combining diacritical marks): días and
    // dias, ñ and n. Letters of their own (ø, ł, ß) and the voicing marks of kana stay.
    kFoldAccents = 4,
};

// Writes text (length units) folded into *folded, replacing what it held.
void FoldText(const wchar_t *text, size_t length, unsigned folding, std::wstring *folded);

// text folded.
std::wstring Folded(const std::wstring &text, unsigned folding);

// Whether a and b are the same text once both are folded.
bool SameText(const std::wstring &a, const std::wstring &b, unsigned folding);

// Whether text holds wanted: as they are when exact, or with case folded otherwise. wanted must
// come from FoldText with kFoldCase unless exact. scratch is the caller's, reused between calls.
// An empty wanted is held by every text.
bool HoldsText(const wchar_t *text, const std::wstring &wanted, bool exact, std::wstring *scratch);

// Whether text begins with wanted (partial) or equals it, case folded. wanted must come from
// FoldText with kFoldCase; scratch is the caller's, reused between calls.
bool StartsOrEquals(const wchar_t *text, const std::wstring &wanted, bool partial, std::wstring *scratch);
