#include "tools/datahost/text_encoding.h"

#include "tools/common/messages.h"
#include "tools/common/plugin_rules.h"

#include <cstdio>
#include <cstring>

namespace datahost {

Utf8Text decodeUtf8(const std::string& bytes) {
    Utf8Text out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = p[i];
        // The lead byte's high bits give the length; 0 marks a byte that cannot start a character.
        // E4 B8 87 has length 3 and builds 4, 0x138, then 0x4E07.
        std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        char32_t value = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        bool good = length != 0 && i + length <= size;
        for (std::size_t k = 1; good && k < length; ++k) {
            good = (p[i + k] & 0xC0) == 0x80;
            value = value << 6 | (p[i + k] & 0x3F);
        }
        // The least value that needs each length, which catches overlong forms: C0 AF decodes to
        // 0x2F, below 0x80, and is refused.
        static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        good = good && value >= kLeast[length] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        if (!good) {
            // The offset is that of the sequence's first byte, even when a later byte is at fault.
            // The characters before it stay in out.
            out.badByte = i;
            return out;
        }
        out.chars.push_back(value);
        out.offsets.push_back(i);
        i += length;
    }
    return out;
}

bool isUtf8Text(const std::string& bytes) {
    // Pure ASCII and empty text give false: such bytes read the same either way, so they need no
    // conversion.
    bool wide = false;
    for (char c : bytes) wide = wide || static_cast<unsigned char>(c) >= 0x80;
    return wide && !decodeUtf8(bytes).badByte;
}

// The inverse of decodeUtf8 for the characters it accepts. The value is not checked here, so a
// surrogate would be encoded like any other.
std::string utf8Char(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string charShown(char32_t c) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return number;
    return "\"" + utf8Char(c) + "\" (" + number + ")";
}

std::optional<std::string> codeProblem(const std::string& code) {
    using toolcommon::say;
    using toolcommon::toSay;
    if (toolcommon::isCodeText(code)) return std::nullopt;
    const std::string codes = say("codes are ASCII letters and digits, such as 600519 or 1A0001");
    if (code.empty()) return say("--code \"\": the code is empty (%1)", codes);
    const Utf8Text text = decodeUtf8(code);
    if (text.badByte) return say("--code: byte %1 is not UTF-8 text, which the command line gives", *text.badByte + 1);
    // The code as typed, where the terminal can show it.
    bool showable = true;
    for (char32_t c : text.chars)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) showable = false;
    for (std::size_t i = 0; i < text.chars.size(); ++i) {
        const char32_t c = text.chars[i];
        if (c < 0x80 && toolcommon::isCodeText(std::string(1, static_cast<char>(c)))) continue;
        // The kinds a user is likely to type by mistake, named for the message; any other is the last.
        const char* what = toSay("a character that is no ASCII letter or digit");
        if (c >= 0xFF10 && c <= 0xFF19)
            what = toSay("a full-width digit");
        else if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
            what = toSay("a full-width letter");
        else if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF))
            what = toSay("a Chinese character");
        else if (c >= 0x80)
            what = toSay("a character outside ASCII");
        else if (c < 0x20 || c == 0x7F)
            what = toSay("a control character");
        else if (c == ' ')
            what = toSay("a space");
        else if (c == '*' || c == '?')
            what = toSay("a wildcard");
        else if (c == '\\' || c == '/' || c == ':')
            what = toSay("a path separator");
        else if (c == '"' || c == '<' || c == '>' || c == '|')
            what = toSay("a character no file name holds");
        if (showable)
            return say("--code \"%1\": character %2, %3, is %4, which no host passes in a code (%5)", code, i + 1, charShown(c),
                       say(what), codes);
        return say("--code: character %1, %2, is %3, which no host passes in a code (%4)", i + 1, charShown(c), say(what), codes);
    }
    return std::nullopt;  // not reached: a code that is no code text holds a character that is no letter or digit
}

}  // namespace datahost
