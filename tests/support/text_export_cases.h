// The text export's cases, shared by the native unit test (the core's function
// as the export calls it) and the Wine test (the real export, under every
// floating-point state a host may run with). Null stands for a null pointer.
#pragma once

namespace testsupport {

enum class TextForm { ConstantEmpty, Null, Text };

struct TextExportCase {
    const char* source;
    const char* beginMarker;
    const char* endMarker;
    TextForm form;
    const char* text = "";  // the result's bytes, for TextForm::Text
};

inline constexpr TextExportCase kTextExportCases[] = {
    {"a=1;b=22;", "b=", ";", TextForm::Text, "22"},
    {"a=1;b=22;", "B=", ";", TextForm::Text, "22"},  // letter case of the markers does not matter
    {"A=1;B=22;", "b=", ";", TextForm::Text, "22"},
    {"a=1;b=22;", "c=", ";", TextForm::ConstantEmpty},  // begin marker not found
    {"a=1;b=22;", "b=", "#", TextForm::Null},           // no end marker after the begin marker
    {"a;;b", ";", ";", TextForm::Null},                 // end marker right after the begin marker
    {"x;y;x", ";", ";", TextForm::Text, "y"},           // end marker searched only after the begin marker
    {"abc", "c", "c", TextForm::Null},                  // nothing after the begin marker
    {"ab;cd", "", ";", TextForm::Text, "ab"},           // an empty begin marker matches at position 1
    {"", "", ";", TextForm::ConstantEmpty},             // nothing to match in an empty text
    {"ab;cd", "a", "", TextForm::Null},                 // an empty end marker gives an empty result
    {nullptr, "ab", ";", TextForm::ConstantEmpty},
    {"ab;cd", nullptr, ";", TextForm::Text, "ab"},
    {"ab;cd", "a", nullptr, TextForm::Null},
    {nullptr, nullptr, nullptr, TextForm::ConstantEmpty},
    {"b=1;b=2;", "b=", ";", TextForm::Text, "1"},  // the leftmost begin marker
    {"a;b", "a;", ";b", TextForm::Null},           // the markers never overlap
    {"<Tag> Mixed Case </TAG>", "<tag>", "</tag>", TextForm::Text, " Mixed Case "},
    {"KEY=Value;", "key=", ";", TextForm::Text, "Value"},  // the source keeps its own letter case
    {" a = b ;", "a", ";", TextForm::Text, " = b "},        // untrimmed
    {"<a><b></b></a>", "<b>", "</", TextForm::Null},
    {"ab", "abc", "", TextForm::ConstantEmpty},  // marker longer than the text
    {"x[=1;{=2;", "{=", ";", TextForm::Text, "2"},  // only A to Z fold
    {"x@=1;`=2;", "`=", ";", TextForm::Text, "2"},
    {"Zz=3;", "zZ=", ";", TextForm::Text, "3"},
    // Double-byte characters: a match never starts at a second byte.
    {"\xB0\x41=9;a=1;", "a=", ";", TextForm::Text, "1"},
    {"\xB0\x41=1;A=2;", "a=", ";", TextForm::Text, "2"},
    {"\xB0\x41\x42x;", "a", ";", TextForm::ConstantEmpty},
    {"\xB0\x41\x42x;", "b", ";", TextForm::Text, "x"},
    {"\xB0\x41rest;", "\xB0\x61", ";", TextForm::Text, "rest"},  // second bytes fold too
    {"\xA3\xC1x;", "\xA3\xE1", ";", TextForm::ConstantEmpty},    // full-width A and a differ
    {"k=\x81;v;", "k=", ";", TextForm::Text, "\x81;v"},          // the end marker skips second bytes
    {"\xD6\xD0\xCE\xC4[\xBA\xBA\xD7\xD6]", "[", "]", TextForm::Text, "\xBA\xBA\xD7\xD6"},
    {"ab\xB0", "x", ";", TextForm::ConstantEmpty},  // a lone lead byte ends the search
    {"ab\xB0", "\xB0", "", TextForm::Null},
    // The end marker is searched from the byte after the begin marker, even
    // when that is the second byte of the marker's last character.
    {"x\xB0;y;", "\xB0", ";", TextForm::Null},
};

}  // namespace testsupport
