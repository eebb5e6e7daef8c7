// Text helpers shared by the store and the rest of the program: bounded copies.
#pragma once

#include <stddef.h>

// Copies at most size - 1 units of source into destination and always terminates it.
// size must be at least 1; with size 1 only the terminator is written.
void CopyBounded(wchar_t *destination, const wchar_t *source, size_t size);

