// Runs the real Lingotrove.exe as a process of its own, for tests that drive it from outside.
#pragma once

#include "tests/support/http_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/temp_folder.h"

// The path of a file of the build tree, given from the build folder (two folders up from the
// test programs).
std::wstring BuiltFile(const std::wstring &fromBuild);

// Copies the built Lingotrove.exe (two folders up from the test programs, in bin) into folder as
// Lingotrove.exe. Returns its path, or an empty text when the copy failed.
std::wstring CopyBuiltProgram(const std::wstring &folder);

// Starts the program's settings afresh in the prefix's own HKEY_CURRENT_USER (which a started
// program reads): "LastDB" names store and the online services are reached at serviceBase.
// False when the settings could not be written.
bool StartProgramSettings(const std::wstring &store, const std::wstring &serviceBase);

// The whole text of a window of the program, however long.
std::wstring TextOf(HWND window);

// The text of a message box: control 0xFFFF on Windows, 100 under Wine.
std::wstring MessageOf(HWND box);

// Whether a window is the common file dialog (its file-type box, 0x470).
bool IsFileDialog(HWND window);

// Types path into a file dialog of the program as its file name and presses OK.
void ChooseFile(HWND fileDialog, const std::wstring &path);

// Waits for what the program does in its own process to show, looking every `every` ms (Wine
// tells no other process when a window changes): true once done() is, false after a minute, a
// bound far above what any step takes on a loaded machine.
bool WaitUntil(const std::function<bool()> &done, DWORD every = 50);

// Waits for a window of the program (a message box, say) to go; whether it went.
bool WaitUntilGone(HWND window);

struct ProgramProcess {
    PROCESS_INFORMATION info = {};
    HWND window = nullptr;      // the program's visible top-level window once started

    ProgramProcess() = default;
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess &) = delete;
    ProgramProcess &operator=(const ProgramProcess &) = delete;

    // Starts program with folder as its current folder, waits until it waits for input and finds
    // its window. False when any of that fails.
    bool Start(const std::wstring &program, const std::wstring &folder);

    // Waits up to a minute for a visible dialog window of the program, owned by another one (so not
    // the main window), that wanted accepts. Wine tells no other process when a window is shown
    // (an out-of-context EVENT_OBJECT_SHOW hook never fires), so the windows are looked at every
    // `every` milliseconds. Null when none came.
    HWND WaitForDialog(bool (*wanted)(HWND), DWORD every = 50) const;

    // Waits for the process to end; its exit code, or STILL_ACTIVE when it did not end in time.
    DWORD WaitForExit(DWORD milliseconds);
};

// The text of a cell of a list view in the program's process (row and column from 0); empty
// when it cannot be read.
std::wstring ListCellText(const ProgramProcess &process, HWND list, int row, int column);

// For tests of the real program: a folder with a copy of it, a loopback server for its online
// services, and the prefix's program settings removed afterwards.
class ProgramTest : public ::testing::Test {
protected:
    TempFolder folder;
    LoopbackServer server;
    std::wstring program;                           // the copy of Lingotrove.exe in folder
    std::wstring store = folder.File(L"Words.db");  // where a test keeps its phrase store

    void SetUp() override;
    void TearDown() override;
    // Copies a file of the build tree (a path from the build folder) into folder under name.
    bool CopyBuilt(const std::wstring &fromBuild, const std::wstring &name);
};
