// The built program, its English module and the example plug-ins carry the project's version as
// their file and product version, as Windows reads it (Explorer's Details, the installer); the
// program is made as Windows needs it on either bitness: its manifest binds the Common Controls of
// its own architecture, it is terminal-server aware, has no debug sections, names itself and has
// an icon for every size Explorer and the taskbar show.
#include "tests/support/program_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "version.h"

namespace {

struct Version {
    bool found = false;
    DWORD fileMS = 0, fileLS = 0, productMS = 0, productLS = 0;
    std::wstring fileText, productText;
};

std::wstring QueryText(std::vector<BYTE> &data, const wchar_t *name)
{
    struct Translation { WORD language, codePage; } *translations = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations), &size) ||
        size < sizeof(Translation))
        return L"";
    wchar_t path[128];
    wsprintfW(path, L"\\StringFileInfo\\%04x%04x\\%s", translations[0].language, translations[0].codePage, name);
    wchar_t *text = nullptr;
    if (!VerQueryValueW(data.data(), path, reinterpret_cast<void **>(&text), &size) || !text)
        return L"";
    return text;
}

Version ReadVersion(const std::wstring &file)
{
    Version version;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0)
        return version;
    std::vector<BYTE> data(size);
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT fixedSize = 0;
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &fixedSize) || !fixed)
        return version;
    version.found = true;
    version.fileMS = fixed->dwFileVersionMS;
    version.fileLS = fixed->dwFileVersionLS;
    version.productMS = fixed->dwProductVersionMS;
    version.productLS = fixed->dwProductVersionLS;
    version.fileText = QueryText(data, L"FileVersion");
    version.productText = QueryText(data, L"ProductVersion");
    return version;
}

TEST(Version, EveryShippedFileCarriesTheProjectVersion)
{
    const DWORD parts[] = {LINGOTROVE_VERSION_BINARY};
    const DWORD high = MAKELONG(parts[1], parts[0]), low = MAKELONG(parts[3], parts[2]);
    const std::string text = LINGOTROVE_VERSION_TEXT;
    const std::wstring expected(text.begin(), text.end());
    for (const wchar_t *shipped : {L"bin\\Lingotrove.exe", L"english\\Lingotrove.exe.mui",
                                   L"plugins\\copy_pair.plugin", L"plugins\\speak_pair.plugin"}) {
        SCOPED_TRACE(shipped);
        Version version = ReadVersion(BuiltFile(shipped));
        ASSERT_TRUE(version.found);
        EXPECT_EQ(version.fileMS, high);
        EXPECT_EQ(version.fileLS, low);
        EXPECT_EQ(version.productMS, high);
        EXPECT_EQ(version.productLS, low);
        EXPECT_EQ(version.fileText, expected);
        EXPECT_EQ(version.productText, expected);
    }
}

// The PE headers of a file as it lies on disk: its machine, its DLL characteristics and its
// section names (long names, as GNU ld writes them for .debug_*, through the string table).
struct PeFile {
    WORD machine = 0, characteristics = 0;
    std::vector<std::string> sections;
};

PeFile ReadPe(const std::wstring &path)
{
    PeFile pe;
    std::string bytes = ReadFileBytes(path);
    if (bytes.size() < 0x40)
        return pe;
    LONG header = *reinterpret_cast<const LONG *>(&bytes[0x3C]);
    if (header <= 0 || static_cast<size_t>(header) + sizeof(IMAGE_NT_HEADERS32) > bytes.size())
        return pe;
    const IMAGE_FILE_HEADER *file = reinterpret_cast<const IMAGE_FILE_HEADER *>(&bytes[header + 4]);
    pe.machine = file->Machine;
    const char *optional = &bytes[header + 4 + sizeof(IMAGE_FILE_HEADER)];
    // DllCharacteristics sits at 70 bytes into both the 32-bit and the 64-bit optional header.
    pe.characteristics = *reinterpret_cast<const WORD *>(optional + 70);
    const IMAGE_SECTION_HEADER *section =
        reinterpret_cast<const IMAGE_SECTION_HEADER *>(optional + file->SizeOfOptionalHeader);
    size_t strings = file->PointerToSymbolTable + file->NumberOfSymbols * 18;
    for (WORD i = 0; i < file->NumberOfSections; i++, section++) {
        std::string name(reinterpret_cast<const char *>(section->Name), strnlen(reinterpret_cast<const char *>(section->Name), 8));
        if (name.size() > 1 && name[0] == '/' && file->PointerToSymbolTable) {
            size_t at = strings + static_cast<size_t>(atoi(name.c_str() + 1));
            name = at < bytes.size() ? std::string(&bytes[at]) : name;
        }
        pe.sections.push_back(name);
    }
    return pe;
}

// The widths of the program's icon, as its group resource lists them (0 stands for 256).
std::vector<int> IconSizes(const std::wstring &path)
{
    std::vector<int> sizes;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return sizes;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14))) {
        const BYTE *group = static_cast<const BYTE *>(LockResource(LoadResource(module, found)));
        WORD count = *reinterpret_cast<const WORD *>(group + 4);
        for (WORD i = 0; i < count; i++) {
            int width = group[6 + 14 * i];
            sizes.push_back(width == 0 ? 256 : width);
        }
    }
    FreeLibrary(module);
    return sizes;
}

std::string EmbeddedManifest(const std::wstring &path)
{
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return std::string();
    std::string manifest;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const char *text = static_cast<const char *>(LockResource(LoadResource(module, found)));
        manifest.assign(text, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return manifest;
}

TEST(Version, TheProgramIsMadeAsWindowsNeedsItOnEitherBitness)
{
    std::wstring program = BuiltFile(L"bin\\Lingotrove.exe");
    PeFile pe = ReadPe(program);
    ASSERT_TRUE(pe.machine == IMAGE_FILE_MACHINE_I386 || pe.machine == IMAGE_FILE_MACHINE_AMD64) << pe.machine;
    // Every processorArchitecture of the manifest is "*" or the program's own.
    std::string manifest = EmbeddedManifest(program);
    ASSERT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    const std::string own = pe.machine == IMAGE_FILE_MACHINE_I386 ? "x86" : "amd64";
    int architectures = 0;
    for (size_t at = manifest.find("processorArchitecture=\""); at != std::string::npos;
         at = manifest.find("processorArchitecture=\"", at + 1)) {
        size_t start = at + 23;
        std::string value = manifest.substr(start, manifest.find('"', start) - start);
        EXPECT_TRUE(value == "*" || value == own) << value;
        architectures++;
    }
    EXPECT_EQ(architectures, 2);
    EXPECT_TRUE(pe.characteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE);
    for (const std::string &section : pe.sections)
        EXPECT_NE(section.rfind(".debug", 0), 0u) << section;
    EXPECT_EQ(pe.sections.empty(), false);
    std::vector<BYTE> data(GetFileVersionInfoSizeW(program.c_str(), nullptr));
    ASSERT_FALSE(data.empty());
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(data.size()), data.data()));
    EXPECT_EQ(QueryText(data, L"FileDescription"), L"Lingotrove");
    EXPECT_EQ(IconSizes(program), (std::vector<int>{16, 24, 32, 48, 256}));
}

}  // namespace
