// The small user-interface routines every part of the program uses: the module its dialogs,
// menus and strings come from, the dialog icon, the file dialogs, combo selections, the
// program's folder and the one way a string of the resource module takes values. Everything here
// runs on the main thread, except GetProgramFolder and FillInserts, which any thread may call.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

// Module that dialogs, menus and strings are loaded from: Lingotrove.exe.mui beside the program
// when it exists and loads, else en\Lingotrove.exe.mui when English was chosen, else the program
// itself. Callers never keep the handle.
HMODULE GetResourceModule();

// The path of Lingotrove.exe.mui beside the program when that file is there (it then decides the
// interface language, whatever was chosen), else an empty text.
std::wstring ResourceModuleBesideProgram();

// Gives a dialog the program icon (always from the program itself) and shows keyboard cues.
void SetDialogIcon(HWND dialog);

// Runs the common open (save == FALSE) or save dialog. fileName holds MAX_PATH units and receives
// the chosen path; the filter comes from string filterId with '|' as separator.
// Returns non-zero when a file was chosen.
BOOL AskFileName(HWND owner, wchar_t *fileName, BOOL save, const wchar_t *defaultExtension,
                 UINT filterId);

// Shows string stringId of the resource module in an error message box owned by window, with
// detail (when given) on a line of its own after it. The caption is window's title, or caption
// when one is given.
void ShowErrorMessage(HWND window, UINT stringId, const wchar_t *detail = nullptr, const wchar_t *caption = nullptr);

// Shows string stringId of the resource module, filled with text as its insert 1, in an
// information message box owned by window. The caption is window's title, or caption when given.
void ShowTextMessage(HWND window, UINT stringId, const wchar_t *text, const wchar_t *caption = nullptr);

// The whole text of a window or control, however long.
std::wstring ControlText(HWND window);
std::wstring DialogItemText(HWND dialog, int controlId);

// Item data of the combo box's selection, or 0 when nothing is selected.
LPARAM GetComboSelectionData(HWND dialog, int controlId);

// The folder of the program (no trailing backslash) in a MAX_PATH buffer.
void GetProgramFolder(wchar_t *folder);

// A text that takes values, with each numbered insert "{1}" to "{9}" replaced by that value of
// values (the first is 1), as often and in whatever order the text names them. Everything else is
// copied as it stands: an insert whose value is not given, and any "%s" or "%n" a translator may
// have left. Strings of a resource module are never handed to a printf-family function as their
// format: a translated module is data, and such a function would read or write whatever its
// marks asked for.
std::wstring FillInserts(const std::wstring &text, std::initializer_list<std::wstring> values);

// String stringId of the resource module, whole however long, filled by FillInserts; an empty
// text when the module has no such string.
std::wstring ResourceString(UINT stringId, std::initializer_list<std::wstring> values = {});
