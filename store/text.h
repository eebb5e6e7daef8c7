// Text helpers shared by the store and the rest of the program: bounded copies and SQL quote
// doubling.
#pragma once

#include <stddef.h>

// Copies at most size - 1 units of source into destination and always terminates it.
// size must be at least 1; with size 1 only the terminator is written.
void CopyBounded(wchar_t *destination, const wchar_t *source, size_t size);

// Copies source into destination with every apostrophe written twice. The destination must hold
// DoubledLength(source) + 1 units.
void DoubleQuotes(const wchar_t *source, wchar_t *destination);

// Number of units DoubleQuotes writes for source, terminator not counted.
size_t DoubledLength(const wchar_t *source);
