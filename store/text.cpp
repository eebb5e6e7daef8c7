// Bounded copies and quote doubling.
#include "store/text.h"

void CopyBounded(wchar_t *destination, const wchar_t *source, size_t size)
{
    size_t i = 0;
    for (; i + 1 < size && source[i] != 0; i++)
        destination[i] = source[i];
    destination[i] = 0;
}

size_t DoubledLength(const wchar_t *source)
{
    size_t length = 0;
    for (; *source != 0; source++)
        length += (*source == L'\'') ? 2 : 1;
    return length;
}

void DoubleQuotes(const wchar_t *source, wchar_t *destination)
{
    for (; *source != 0; source++) {
        *destination++ = *source;
        if (*source == L'\'')
            *destination++ = L'\'';
    }
    *destination = 0;
}
