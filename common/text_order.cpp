// Sort keys of texts, made by the system in one call into room that nearly every key fits.
#include "common/text_order.h"

#include <algorithm>
#include <cstring>

namespace {

// A sort key takes a few bytes for each unit of its text (its weights) and a few more (separators).
constexpr int kKeyBytesPerUnit = 6;
constexpr int kKeyBytesMore = 16;
// Longer texts have their key's size asked for: the room guessed would be too much to set aside.
constexpr int kLongestGuessed = 4096;

int MakeKey(LCID locale, const wchar_t *text, int length, std::string *keys, size_t start, int room)
{
    keys->resize(start + static_cast<size_t>(room));
    return LCMapStringW(locale, LCMAP_SORTKEY, text, length + 1, reinterpret_cast<LPWSTR>(&(*keys)[start]), room);
}

}  // namespace

LCID TextOrderLocale()
{
    return GetThreadLocale();
}

size_t AppendTextKey(LCID locale, const wchar_t *text, int length, std::string *keys)
{
    size_t start = keys->size();
    int size = 0;
    if (length < kLongestGuessed)
        size = MakeKey(locale, text, length, keys, start, length * kKeyBytesPerUnit + kKeyBytesMore);
    // Asking for the size only when the room guessed was not enough.
    if (size == 0) {
        int room = LCMapStringW(locale, LCMAP_SORTKEY, text, length + 1, nullptr, 0);
        size = room > 0 ? MakeKey(locale, text, length, keys, start, room) : 0;
    }
    keys->resize(start + static_cast<size_t>(std::max(size, 0)));
    return keys->size() - start;
}

std::string TextKey(const wchar_t *text, int length)
{
    std::string key;
    AppendTextKey(TextOrderLocale(), text, length, &key);
    return key;
}

int CompareTextKeys(const char *a, size_t aBytes, const char *b, size_t bBytes)
{
    int order = memcmp(a, b, std::min(aBytes, bBytes));
    if (order != 0)
        return order;
    return aBytes < bBytes ? -1 : aBytes > bBytes ? 1 : 0;
}
