// The rule that sends a stamp lookup to the native query or through the Win32
// layer, spelling by spelling: which of the two the lookup asks, and the name
// the native query is given. The seam's table is set to record the question
// and find nothing, so that no file is needed and nothing else is asked.
#include "platform/platform.h"
#include "platform/win32/system_calls.h"
#include "tests/support/fake_system_calls.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

using data::platform::systemCalls;

enum class Route { Native, Win32, None };

std::ostream& operator<<(std::ostream& os, Route r) {
    return os << (r == Route::Native ? "native" : r == Route::Win32 ? "Win32" : "none");
}

// What the lookup asked.
Route asked = Route::None;
std::wstring nativeName;

NTSTATUS NTAPI recordNative(POBJECT_ATTRIBUTES attributes, PFILE_NETWORK_OPEN_INFORMATION) {
    asked = Route::Native;
    nativeName.assign(attributes->ObjectName->Buffer, attributes->ObjectName->Length / sizeof(wchar_t));
    return static_cast<NTSTATUS>(0xC0000034);  // STATUS_OBJECT_NAME_NOT_FOUND
}

void noteWin32() { asked = Route::Win32; }

std::wstring widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring converted(UINT codePage, const std::string& text) {
    std::wstring out(text.size(), L'\0');
    out.resize(static_cast<std::size_t>(MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                                            &out[0], static_cast<int>(out.size()))));
    return out;
}

class PlainPathRule : public ::testing::Test {
protected:
    void SetUp() override {
        systemCalls.queryFullAttributesFile = recordNative;
        systemCalls.getFileAttributesExA = testsupport::failAttributes<ERROR_FILE_NOT_FOUND, noteWin32>;
        systemCalls.getFileAttributesExW = testsupport::failAttributesWide<ERROR_FILE_NOT_FOUND, noteWin32>;
    }

    // Which the lookup asked for path, and the native name it gave.
    static Route lookUp(const std::string& path) {
        asked = Route::None;
        nativeName.clear();
        data::platform::LocalTime t;
        EXPECT_FALSE(data::platform::lastWriteLocalTime(path.c_str(), t)) << path;
        return asked;
    }

    // The lookup of path goes native with the native name expected (ASCII), or
    // goes through the Win32 layer where expected is null.
    static void expectRoute(const std::string& path, const char* expected, Route otherwise = Route::Win32) {
        const Route r = lookUp(path);
        if (expected) {
            EXPECT_EQ(r, Route::Native) << path;
            EXPECT_EQ(nativeName, widened(expected)) << path;
        } else {
            EXPECT_EQ(r, otherwise) << path;
        }
    }

    const testsupport::SystemCallsGuard restore_;
};

struct Spelling {
    const char* path;
    const char* nativeForm;  // null: through the Win32 layer
};

TEST_F(PlainPathRule, EachSpellingGoesNativeOnlyWhereTheWin32LayerWouldKeepIt) {
    const Spelling spellings[] = {
        // Drive and share paths the rewriting keeps as they are, whatever the
        // characters of their names.
        {"C:\\data\\sh\\DAYSTAT\\600000.DAT", "\\??\\C:\\data\\sh\\DAYSTAT\\600000.DAT"},
        {"z:\\host\\data\\B$\\DAYSTAT\\990001.DAT", "\\??\\z:\\host\\data\\B$\\DAYSTAT\\990001.DAT"},
        {"C:\\dir\\99.01.DAT", "\\??\\C:\\dir\\99.01.DAT"},
        {"C:\\dir\\99 01.DAT", "\\??\\C:\\dir\\99 01.DAT"},
        {"C:\\dir\\60000~1.DAT", "\\??\\C:\\dir\\60000~1.DAT"},
        {"C:\\dir\\.hidden", "\\??\\C:\\dir\\.hidden"},
        {"\\\\server\\share\\600000.DAT", "\\??\\UNC\\server\\share\\600000.DAT"},
        // A share path's names are never device names to the rewriting.
        {"\\\\server\\share\\NUL", "\\??\\UNC\\server\\share\\NUL"},
        // The long form, which the layer passes on as it is, dots included.
        {"\\\\?\\C:\\dir\\600000.DAT", "\\??\\C:\\dir\\600000.DAT"},
        {"\\\\?\\C:\\dir\\..\\600000.DAT.", "\\??\\C:\\dir\\..\\600000.DAT."},
        {"\\\\?\\UNC\\server\\share\\600000.DAT", "\\??\\UNC\\server\\share\\600000.DAT"},
        // Separators and names the rewriting changes.
        {"C:/dir/600000.DAT", nullptr},
        {"C:\\dir/600000.DAT", nullptr},
        {"C:\\dir\\.\\600000.DAT", nullptr},
        {"C:\\dir\\..\\600000.DAT", nullptr},
        {"C:\\.\\dir\\600000.DAT", nullptr},
        {"C:\\dir\\\\600000.DAT", nullptr},
        {"C:\\\\dir\\600000.DAT", nullptr},
        {"C:\\dir\\600000.DAT.", nullptr},
        {"C:\\dir\\600000.DAT ", nullptr},
        {"C:\\dir.\\600000.DAT", nullptr},
        {"C:\\dir \\600000.DAT", nullptr},
        {"C:\\dir\\", nullptr},
        {"C:\\", nullptr},
        {"\\\\server\\share\\..\\600000.DAT", nullptr},
        {"\\\\server\\share/600000.DAT", nullptr},
        // Device names at the end of a drive path.
        {"C:\\dir\\NUL", nullptr},
        {"C:\\dir\\con", nullptr},
        {"C:\\dir\\COM1.DAT", nullptr},
        {"C:\\dir\\LPT9", nullptr},
        // Paths with no native form of their own: relative, rooted, of a drive's
        // current directory, the device namespace, empty.
        {"dir\\600000.DAT", nullptr},
        {"\\dir\\600000.DAT", nullptr},
        {"C:600000.DAT", nullptr},
        {"\\\\.\\C:\\dir\\600000.DAT", nullptr},
        {"", nullptr},
    };
    for (const Spelling& s : spellings) expectRoute(s.path, s.nativeForm);
}

// A path too long for the ANSI functions goes native however it is spelt,
// since the Win32 layer would take it only in the long form, unchanged; with
// no native form it is not looked up at all.
TEST_F(PlainPathRule, PathsTooLongForTheAnsiFunctions) {
    const std::string name(300, 'a');
    expectRoute("C:\\dir\\" + name, ("\\??\\C:\\dir\\" + name).c_str());
    expectRoute("C:\\dir\\..\\" + name + ".", ("\\??\\C:\\dir\\..\\" + name + ".").c_str());
    expectRoute("\\\\server\\share/" + name, ("\\??\\UNC\\server\\share/" + name).c_str());
    expectRoute("dir\\" + name, nullptr, Route::None);
    // One byte short of the limit still goes by the rule.
    const std::string stem = "C:\\dir\\..\\";
    const std::string under = stem + std::string(MAX_PATH - 1 - stem.size(), 'a');
    ASSERT_EQ(under.size(), static_cast<std::size_t>(MAX_PATH - 1));
    expectRoute(under, nullptr);
    expectRoute(under + "a", ("\\??\\" + under + "a").c_str());
}

// Names are converted from the code page the ANSI file functions use: the
// ANSI one, or the OEM one where the process switched them to it.
TEST_F(PlainPathRule, NamesTakeTheFileFunctionsCodePage) {
    const std::string path = "C:\\dir\\\xC9\xCF\xB0\xA1.DAT";
    EXPECT_EQ(lookUp(path), Route::Native);
    EXPECT_EQ(nativeName, L"\\??\\" + converted(CP_ACP, path));

    // The OEM conversion serves once the file functions take OEM paths, and
    // the ANSI one then is never asked.
    systemCalls.areFileApisANSI = testsupport::oemFileApis;
    systemCalls.multiByteToUnicodeN = testsupport::failConversion;
    EXPECT_EQ(lookUp(path), Route::Native);
    EXPECT_EQ(nativeName, L"\\??\\" + converted(CP_OEMCP, path));

    // A conversion that fails leaves the path to the Win32 layer.
    systemCalls.oemToUnicodeN = testsupport::failConversion;
    EXPECT_EQ(lookUp(path), Route::Win32);
}

}  // namespace
