// Bounded copies.
#include "store/text.h"

void CopyBounded(wchar_t *destination, const wchar_t *source, size_t size)
{
    size_t i = 0;
    // i + 1 < size saves the last unit for the terminator: size 4 and "hello" give "hel".
    for (; i + 1 < size && source[i] != 0; i++)
        destination[i] = source[i];
    destination[i] = 0;
}
