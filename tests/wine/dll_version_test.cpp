// DATA.dll names itself and its version in the file's properties, read the way
// Windows reads them. dll_version_test PATH-OF-DATA.dll
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the version resource of the DLL named on the command line. The program's entry point
// stores the path here before any test runs, and the fixture then loads the whole resource block
// afresh for each test. One test reads the block's fixed binary part, the other its strings, and
// both compare them with the project's version macros.
std::string dllPath;

class DllVersion : public testing::Test {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(dllPath.c_str(), &ignored);
        // A fatal failure here keeps the test body from running on an empty block.
        ASSERT_NE(size, 0u) << dllPath << " has no version resource";
        info.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(dllPath.c_str(), 0, size, info.data()));
    }

    // Looks the name up under the first language and code page pair listed. A failed lookup
    // returns a parenthesised text, so the caller's comparison fails and shows why.
    std::string text(const char* name) {
        struct Translation {
            WORD language, codePage;
        }* translations = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) ||
            length < sizeof *translations)
            return "(no translation)";
        char key[128];
        // Language 0x0409 with code page 0x04B0 gives \StringFileInfo\040904b0\FileVersion.
        snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s", translations->language, translations->codePage, name);
        char* value = nullptr;
        if (!VerQueryValueA(info.data(), key, reinterpret_cast<void**>(&value), &length) || length == 0)
            return "(missing)";
        return value;
    }

    std::vector<char> info;
};

TEST_F(DllVersion, FixedVersionsAreTheProjectsForADll) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first: version 2.5.7 gives ms 0x00020005 and ls 0x00070000, its
    // fourth number being zero.
    const DWORD ms = MAKELONG(DATA_VERSION_MINOR, DATA_VERSION_MAJOR);
    const DWORD ls = MAKELONG(0, DATA_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, ms);
    EXPECT_EQ(fixed->dwFileVersionLS, ls);
    EXPECT_EQ(fixed->dwProductVersionMS, ms);
    EXPECT_EQ(fixed->dwProductVersionLS, ls);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);  // neither a debug nor a pre-release build
}

TEST_F(DllVersion, StringsNameTheFileItsVersionAndItsMakers) {
    EXPECT_EQ(text("FileVersion"), DATA_VERSION);
    EXPECT_EQ(text("ProductVersion"), DATA_VERSION);
    EXPECT_EQ(text("OriginalFilename"), "DATA.dll");
    EXPECT_EQ(text("ProductName"), "DATA.dll");
    EXPECT_EQ(text("LegalCopyright"), "Copyright (c) 2026 The DATA.dll developers. Licensed under the MIT License.");
    EXPECT_NE(text("FileDescription").find("plug-in"), std::string::npos) << text("FileDescription");
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argc, so only the path may remain.
    if (argc != 2) {
        fprintf(stderr, "usage: dll_version_test PATH-OF-DATA.dll\n");
        return 2;
    }
    dllPath = argv[1];
    return RUN_ALL_TESTS();
}
