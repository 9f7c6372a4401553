// The text export through the real DLL: the text between two markers, in its
// three result forms, with case folding and double-byte stepping, under every
// floating-point state a host may run with.
#include "e2e_support.h"

#include <cstdio>
#include <cstring>

namespace e2e {
namespace {

enum class Form { Constant, Null, Text };

struct TextCase {
    const char* source;  // null: a null pointer
    const char* begin;
    const char* end;
    Form form;
    const char* text = "";
};

const TextCase kCases[] = {
    {"a=1;b=22;", "b=", ";", Form::Text, "22"},
    {"a=1;b=22;", "B=", ";", Form::Text, "22"},
    {"A=1;B=22;", "b=", ";", Form::Text, "22"},
    {"a=1;b=22;", "c=", ";", Form::Constant},
    {"a=1;b=22;", "b=", "#", Form::Null},
    {"a;;b", ";", ";", Form::Null},
    {"x;y;x", ";", ";", Form::Text, "y"},
    {"abc", "c", "c", Form::Null},
    {"ab;cd", "", ";", Form::Text, "ab"},
    {"", "", ";", Form::Constant},
    {"ab;cd", "a", "", Form::Null},
    {nullptr, "ab", ";", Form::Constant},
    {"ab;cd", nullptr, ";", Form::Text, "ab"},
    {"ab;cd", "a", nullptr, Form::Null},
    {nullptr, nullptr, nullptr, Form::Constant},
    {"b=1;b=2;", "b=", ";", Form::Text, "1"},                  // the leftmost begin marker
    {"a;b", "a;", ";b", Form::Null},                           // the markers never overlap
    {"<Tag> Mixed Case </TAG>", "<tag>", "</tag>", Form::Text, " Mixed Case "},
    {"ab", "abc", "", Form::Constant},                         // marker longer than the text
    {"x[=1;{=2;", "{=", ";", Form::Text, "2"},                 // only A to Z fold
    {"x@=1;`=2;", "`=", ";", Form::Text, "2"},
    {"Zz=3;", "zZ=", ";", Form::Text, "3"},
    // Double-byte characters: a match never starts at a second byte.
    {"\xB0\x41=9;a=1;", "a=", ";", Form::Text, "1"},
    {"\xB0\x41\x42x;", "a", ";", Form::Constant},
    {"\xB0\x41\x42x;", "b", ";", Form::Text, "x"},
    {"\xB0\x41rest;", "\xB0\x61", ";", Form::Text, "rest"},    // second bytes fold too
    {"\xA3\xC1x;", "\xA3\xE1", ";", Form::Constant},          // full-width A and a differ
    {"k=\x81;v;", "k=", ";", Form::Text, "\x81;v"},            // the end marker skips second bytes
    {"\xD6\xD0\xCE\xC4[\xBA\xBA\xD7\xD6]", "[", "]", Form::Text, "\xBA\xBA\xD7\xD6"},
    {"ab\xB0", "x", ";", Form::Constant},                     // a lone lead byte ends the search
    {"ab\xB0", "\xB0", "", Form::Null},
};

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
        for (const TextCase& c : kCases) {
            SCOPED_TRACE(::testing::Message() << shown(c.source) << " | " << shown(c.begin) << " | " << shown(c.end)
                                              << ", " << fpu);
            // The fourth argument takes no part and is never written, null or not.
            char slot[] = "slot text";
            for (const char* fourth : {static_cast<const char*>(nullptr), static_cast<const char*>(slot)}) {
                const char* got = callText(c.source, c.begin, c.end, fourth, fpu.x87, fpu.mxcsr);
                EXPECT_STREQ(slot, "slot text");
                switch (c.form) {
                    case Form::Null:
                        EXPECT_EQ(got, nullptr) << shown(got);
                        break;
                    case Form::Constant:
                        ASSERT_NE(got, nullptr);
                        EXPECT_EQ(*got, '\0');
                        EXPECT_TRUE(inConstantStorageOfTheDll(got));
                        if (!constant) constant = got;
                        EXPECT_EQ(got, constant) << "one constant empty text";
                        break;
                    case Form::Text:
                        ASSERT_NE(got, nullptr);
                        EXPECT_EQ(shown(got), shown(c.text));
                        EXPECT_FALSE(within(got, c.source) || within(got, c.begin) || within(got, c.end) ||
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
}  // namespace e2e
