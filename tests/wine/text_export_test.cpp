// The text export through the real DLL: the text between two markers, in its
// three result forms, with case folding and double-byte stepping, under every
// floating-point state a host may run with.
#include "tests/support/e2e_support.h"
#include "tests/support/text_export_cases.h"

#include <cstdio>
#include <cstring>

using namespace testsupport;

namespace {

using testsupport::TextForm;

std::string shown(const char* t) {
    if (!t) return "(null)";
    std::string s;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(t); *p; ++p) {
        char hex[8];
        std::snprintf(hex, sizeof hex, *p >= 0x20 && *p < 0x7F ? "%c" : "\\x%02X", *p);
        s += hex;
    }
    return s;
}

// Where the constant empty text must live: read-only storage of DATA.dll's own image.
bool inConstantStorageOfTheDll(const char* p) {
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(p, &info, sizeof info)) return false;
    return info.Type == MEM_IMAGE && info.AllocationBase == GetModuleHandleA("DATA.dll") &&
           (info.Protect & 0xFF) == PAGE_READONLY;
}

bool within(const char* p, const char* buffer) {
    return buffer && p >= buffer && p <= buffer + std::strlen(buffer);
}

TEST(TextExport, CasesInTheirThreeResultFormsWithEveryExceptionUnmasked) {
    const char* constant = nullptr;
    for (const FpuState& fpu : kFpuStates) {
        for (const testsupport::TextExportCase& c : testsupport::kTextExportCases) {
            SCOPED_TRACE(::testing::Message() << shown(c.source) << " | " << shown(c.beginMarker) << " | " << shown(c.endMarker)
                                              << ", " << fpu);
            // The fourth argument takes no part and is never written, null or not.
            char slot[] = "slot text";
            for (const char* fourth : {static_cast<const char*>(nullptr), static_cast<const char*>(slot)}) {
                const char* got = callText(c.source, c.beginMarker, c.endMarker, fourth, fpu.x87, fpu.mxcsr);
                EXPECT_STREQ(slot, "slot text");
                switch (c.form) {
                    case TextForm::Null:
                        EXPECT_EQ(got, nullptr) << shown(got);
                        break;
                    case TextForm::ConstantEmpty:
                        ASSERT_NE(got, nullptr);
                        EXPECT_EQ(*got, '\0');
                        EXPECT_TRUE(inConstantStorageOfTheDll(got));
                        if (!constant) constant = got;
                        EXPECT_EQ(got, constant) << "one constant empty text";
                        break;
                    case TextForm::Text:
                        ASSERT_NE(got, nullptr);
                        EXPECT_EQ(shown(got), shown(c.text));
                        EXPECT_FALSE(within(got, c.source) || within(got, c.beginMarker) || within(got, c.endMarker) ||
                                     within(got, slot))
                            << "the result is a text of its own";
                        break;
                }
            }
        }
    }
}

TEST(TextExport, LongTextsAreNeitherCutNorChanged) {
    std::string body;
    for (int i = 0; i < 200000; ++i) body += static_cast<char>(i % 2 ? '\xB1' : 'a' + i % 26);
    body += 'z';  // so the second bytes are whole characters up to here
    const std::string source = std::string(100000, 'x') + "<BEGIN>" + body + "<end>tail<END>";
    const char* got = callText(source.c_str(), "<begin>", "<END>", nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::strlen(got), body.size());
    EXPECT_TRUE(std::string(got) == body);
}

}  // namespace
