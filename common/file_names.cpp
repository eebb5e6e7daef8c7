// File names: one table of the characters they may not hold, one rule for the names Windows
// reserves for devices.
#include "common/file_names.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

namespace {

const wchar_t kForbiddenFileNameChars[9] = {
    L'"', L'*', L'/', L':', L'<', L'>', L'?', L'\\', L'|',
};

// Device names of every folder. CLOCK$ is left out: since Windows NT it names an ordinary file.
const wchar_t *const kDevices[] = {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$"};

// Whether the first length units of text equal word (lower-case ASCII), ignoring ASCII case.
bool IsWord(const wchar_t *text, size_t length, const wchar_t *word)
{
    if (wcslen(word) != length)
        return false;
    for (size_t i = 0; i < length; i++) {
        wchar_t unit = text[i] >= L'A' && text[i] <= L'Z' ? text[i] - L'A' + L'a' : text[i];
        if (unit != word[i])
            return false;
    }
    return true;
}

enum class Reserved {
    No,
    Device,     // opened as a device
    // COM0 and LPT0: on Windows's list of reserved names, yet opened as files. No new file is
    // given such a name, but the files named so already (pronunciations in the cache) keep it.
    PortZero,
};

// Windows reads a name as a device by its part before the first dot, blanks at its end dropped.
Reserved ReservedNameOf(const wchar_t *name)
{
    size_t length = wcscspn(name, L".");
    while (length > 0 && name[length - 1] == L' ')
        length--;
    for (const wchar_t *device : kDevices)
        if (IsWord(name, length, device))
            return Reserved::Device;
    if (length != 4 || !(IsWord(name, 3, L"com") || IsWord(name, 3, L"lpt")))
        return Reserved::No;
    // 1 to 9, and the superscripts Windows takes for 1, 2 and 3.
    wchar_t unit = name[3];
    if ((unit >= L'1' && unit <= L'9') || unit == 0x00B9 || unit == 0x00B2 || unit == 0x00B3)
        return Reserved::Device;
    return unit == L'0' ? Reserved::PortZero : Reserved::No;
}

}  // namespace

bool IsForbiddenFileNameChar(wchar_t unit, int first, int last)
{
    while (first <= last) {
        int middle = (first + last) / 2;
        unsigned short entry = kForbiddenFileNameChars[middle];
        if (entry < static_cast<unsigned short>(unit))
            first = middle + 1;
        else if (entry > static_cast<unsigned short>(unit))
            last = middle - 1;
        else
            return true;
    }
    return false;
}

bool IsDeviceName(const wchar_t *name)
{
    return ReservedNameOf(name) == Reserved::Device;
}

bool IsWindowsFileName(const wchar_t *name)
{
    size_t length = wcslen(name);
    if (length == 0 || name[length - 1] == L'.' || name[length - 1] == L' ')
        return false;
    for (size_t i = 0; i < length; i++)
        if (name[i] < 32 || IsForbiddenFileNameChar(name[i], 0, 8))
            return false;
    return ReservedNameOf(name) == Reserved::No;
}

void EscapeFileName(wchar_t *text)
{
    wchar_t copy[260];
    wcsncpy(copy, text, 259);
    copy[259] = 0;
    wchar_t *out = text;
    for (const wchar_t *p = copy; *p != 0; p++) {
        // The table is sorted: " * / lie below the colon, < > ? \ | above it.
        bool forbidden = *p == L':' || (*p < L':' ? IsForbiddenFileNameChar(*p, 0, 2)
                                                  : IsForbiddenFileNameChar(*p, 4, 8));
        if (forbidden)
            out += _snwprintf(out, 3, L"%%%.2lX", static_cast<unsigned long>(*p));
        else
            *out++ = *p;
    }
    *out = 0;
}

void AvoidDeviceName(wchar_t *name)
{
    if (!IsDeviceName(name))
        return;
    wchar_t first[4];
    _snwprintf(first, 4, L"%%%.2lX", static_cast<unsigned long>(name[0]));
    memmove(name + 3, name + 1, (wcslen(name + 1) + 1) * sizeof(wchar_t));
    wmemcpy(name, first, 3);
}
