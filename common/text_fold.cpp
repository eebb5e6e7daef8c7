// Case folded by a table made once from the system's own linguistic casing; composing, width and
// accents through the system's normalisation.
#include "common/text_fold.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// Each UTF-16 unit's folded form (one unit, or two for ß) and whether it is a combining mark.
struct FoldTable {
    std::vector<wchar_t> single;    // the unit's folded form, or 0 when it folds to two
    std::vector<bool> mark;         // may compose with the unit before: the text may need composing
};

bool IsSurrogate(size_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

FoldTable MakeFoldTable()
{
    FoldTable table;
    constexpr int kUnits = 0x10000;
    std::vector<wchar_t> units(kUnits);
    for (size_t unit = 0; unit < units.size(); unit++)
        units[unit] = static_cast<wchar_t>(IsSurrogate(unit) ? L' ' : unit);
    table.single = units;
    // In one call: lower case as the user's language writes it, unit for unit.
    std::vector<wchar_t> lower(kUnits);
    if (LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, units.data(), kUnits,
                      lower.data(), kUnits, nullptr, nullptr, 0) == kUnits) {
        for (size_t unit = 0; unit < units.size(); unit++) {
            if (!IsSurrogate(unit))
                table.single[unit] = lower[unit];
        }
    }
    std::vector<WORD> types(kUnits);
    table.mark.assign(kUnits, false);
    if (GetStringTypeW(CT_CTYPE3, units.data(), kUnits, types.data())) {
        for (size_t unit = 0; unit < units.size(); unit++)
            table.mark[unit] = !IsSurrogate(unit) && (types[unit] & (C3_NONSPACING | C3_DIACRITIC | C3_VOWELMARK)) != 0;
    }
    // The vowels and final consonants of Hangul written as jamo compose into syllables.
    for (size_t unit = 0x1160; unit <= 0x11FF; unit++)
        table.mark[unit] = true;
    for (size_t unit = 0xD800; unit <= 0xDFFF; unit++)
        table.single[unit] = static_cast<wchar_t>(unit);
    // What lower case alone leaves apart: the capital I with a dot is i, the final sigma is σ,
    // and the sharp s is ss (marked 0: two units).
    table.single[0x0130] = L'i';
    table.single[0x03C2] = 0x03C3;
    table.single[0x00DF] = 0;
    table.single[0x1E9E] = 0;
    return table;
}

// Made on first use; C++ makes that safe on any thread.
const FoldTable &Table()
{
    static const FoldTable table = MakeFoldTable();
    return table;
}

bool HasMark(const FoldTable &table, const wchar_t *text, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        // No mark comes before U+0300.
        if (text[i] >= 0x300 && table.mark[static_cast<unsigned short>(text[i])])
            return true;
    }
    return false;
}

// The ideographic space and the Halfwidth and Fullwidth Forms.
bool IsWidthForm(wchar_t unit)
{
    return unit == 0x3000 || (unit >= 0xFF00 && unit <= 0xFFEF);
}

// The blocks of combining diacritical marks: the accents a letter decomposes into.
bool IsAccent(wchar_t unit)
{
    return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0x1AB0 && unit <= 0x1AFF) ||
           (unit >= 0x1DC0 && unit <= 0x1DFF) || (unit >= 0x20D0 && unit <= 0x20FF) ||
           (unit >= 0xFE20 && unit <= 0xFE2F);
}

// text (length units, at least one) in the normal form into *out. False, out undefined, when
// the system cannot normalise it (an unpaired surrogate, say).
bool Normalize(NORM_FORM form, const wchar_t *text, size_t length, std::wstring *out)
{
    // Three times the text is room for nearly any; the system says when it is not.
    int room = static_cast<int>(3 * length + 8);
    for (int tries = 0; tries < 3; tries++) {
        out->resize(static_cast<size_t>(room));
        int size = NormalizeString(form, text, static_cast<int>(length), &(*out)[0], room);
        if (size > 0) {
            out->resize(static_cast<size_t>(size));
            return true;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return false;
        room = std::max(-size, 2 * room);
    }
    return false;
}

// Each run of width forms as its compatibility form (which composes ｶﾞ into ガ), the rest as it
// is.
void FoldWidth(const wchar_t *text, size_t length, std::wstring *out)
{
    out->clear();
    std::wstring run;
    for (size_t i = 0; i < length;) {
        if (!IsWidthForm(text[i])) {
            out->push_back(text[i++]);
            continue;
        }
        size_t end = i;
        while (end < length && IsWidthForm(text[end]))
            end++;
        if (Normalize(NormalizationKC, text + i, end - i, &run))
            out->append(run);
        else
            out->append(text + i, end - i);
        i = end;
    }
}

// The text decomposed without its accents; false when it cannot be decomposed.
bool DropAccents(const wchar_t *text, size_t length, std::wstring *out)
{
    if (!Normalize(NormalizationD, text, length, out))
        return false;
    size_t kept = 0;
    for (wchar_t unit : *out) {
        if (!IsAccent(unit))
            (*out)[kept++] = unit;
    }
    out->resize(kept);
    return true;
}

bool Any(const wchar_t *text, size_t length, bool (*is)(wchar_t))
{
    for (size_t i = 0; i < length; i++) {
        if (is(text[i]))
            return true;
    }
    return false;
}

bool BeyondAscii(wchar_t unit)
{
    return unit >= 0x80;
}

}  // namespace

void FoldText(const wchar_t *text, size_t length, unsigned folding, std::wstring *folded)
{
    const FoldTable &table = Table();
    // Each step reads the one before; texts of plain letters pass through without a copy.
    std::wstring widened, unaccented, composed;
    if ((folding & kFoldWidth) && Any(text, length, IsWidthForm)) {
        FoldWidth(text, length, &widened);
        text = widened.data();
        length = widened.size();
    }
    if ((folding & kFoldAccents) && Any(text, length, BeyondAscii) && DropAccents(text, length, &unaccented)) {
        text = unaccented.data();
        length = unaccented.size();
    }
    // A letter and its accent become the one letter they write, as typed letters mostly are.
    if (HasMark(table, text, length) && Normalize(NormalizationC, text, length, &composed)) {
        text = composed.data();
        length = composed.size();
    }
    if (!(folding & kFoldCase)) {
        folded->assign(text, length);
        return;
    }
    // Every unit folds to at most two.
    folded->resize(2 * length);
    wchar_t *out = &(*folded)[0];
    const wchar_t *single = table.single.data();
    for (size_t i = 0; i < length; i++) {
        wchar_t unit = single[static_cast<unsigned short>(text[i])];
        if (unit != 0) {
            *out++ = unit;
        } else {
            *out++ = L's';
            *out++ = L's';
        }
    }
    folded->resize(static_cast<size_t>(out - folded->data()));
}

std::wstring Folded(const std::wstring &text, unsigned folding)
{
    std::wstring folded;
    FoldText(text.data(), text.size(), folding, &folded);
    return folded;
}

bool SameText(const std::wstring &a, const std::wstring &b, unsigned folding)
{
    return Folded(a, folding) == Folded(b, folding);
}

bool HoldsText(const wchar_t *text, const std::wstring &wanted, bool exact, std::wstring *scratch)
{
    if (exact)
        return wcsstr(text, wanted.c_str()) != nullptr;
    FoldText(text, wcslen(text), kFoldCase, scratch);
    return scratch->find(wanted) != std::wstring::npos;
}

bool StartsOrEquals(const wchar_t *text, const std::wstring &wanted, bool partial, std::wstring *scratch)
{
    FoldText(text, wcslen(text), kFoldCase, scratch);
    return partial ? scratch->compare(0, wanted.size(), wanted) == 0 : *scratch == wanted;
}
