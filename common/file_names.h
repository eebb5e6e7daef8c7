// Names of files: what Windows can hold as the name of a file in a folder, which names it takes for
// devices, and texts made safe as file names (pronunciation files, exported exam pages).
#pragma once

// Whether unit equals one of the entries first..last (both included, 0..8) of the sorted table of
// the nine characters file names may not contain: " * / : < > ? \ |
bool IsForbiddenFileNameChar(wchar_t unit, int first, int last);

// Whether Windows opens name as a device rather than a file: by its part before the first dot,
// blanks at that part's end dropped, in any case, CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to
// COM9 and LPT1 to LPT9, COM and LPT also with a superscript 1, 2 or 3 ("nul.db", "Com1 .txt").
bool IsDeviceName(const wchar_t *name);

// Whether name can be a file's name (no folder part) on Windows: not empty, none of the nine
// characters above or a control character, no trailing dot or space, not a device name (above),
// nor COM0 or LPT0, which Windows reserves as well (with any extension, blanks before it).
bool IsWindowsFileName(const wchar_t *name);

// Rewrites text in place: its first 259 characters, with each of the nine characters file
// names may not contain (" * / : < > ? \ |) written as '%' and two upper-case hexadecimal
// digits. The buffer must hold three times the kept length plus one units.
void EscapeFileName(wchar_t *text);

// Rewrites in place a device name (IsDeviceName) as a name of a file: its first character is
// written as a percent code, so "con" becomes "%63on" and "aux." "%61ux.". Every other name is
// left as it is. The buffer must hold two more units than the name and its terminator.
void AvoidDeviceName(wchar_t *name);
