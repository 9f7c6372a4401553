/*
 * Converts text between UTF-8 and a Windows code page, with UTF-16 as the step between, and quotes
 * code page bytes for display. toCodePage converts the whole text at once and goes through it
 * character by character only after a failure, to name the culprit. Both passes use
 * appendInCodePage, so they agree on what counts as lost.
 */
#include "tools/datahost/code_page.h"

#include "tools/common/messages.h"
#include "tools/common/win_unicode.h"
#include "tools/datahost/text_encoding.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>

namespace datahost {

namespace {

using toolcommon::say;
using toolcommon::sayCount;

std::wstring utf16Of(char32_t c) {
    if (c < 0x10000) return std::wstring(1, static_cast<wchar_t>(c));
    // A surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and whose lower
    // ten bits 0x200 give 0xDE00.
    const char32_t v = c - 0x10000;
    return {static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))};
}

}  // namespace

bool appendInCodePage(const std::wstring& wide, unsigned codePage, std::string& out) {
    // WideCharToMultiByte fails on a length of 0, which would read as a lost character.
    if (wide.empty()) return true;
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, &lost);
    if (n <= 0 || lost) return false;
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), &bytes[0], n, nullptr,
                        &lost);
    if (lost) return false;
    // out is touched only here, so a false return leaves it as it was.
    out += bytes;
    return true;
}

std::string toCodePage(const std::string& utf8, unsigned codePage, const std::string& what, const std::string& fix,
                       bool byteOffsets) {
    const Utf8Text text = decodeUtf8(utf8);
    if (text.badByte) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(utf8[*text.badByte]));
        throw std::runtime_error(say("%1: byte %2 (%3) is not UTF-8", what, *text.badByte + 1, hex) + fix);
    }
    std::wstring wide;
    for (char32_t c : text.chars) wide += utf16Of(c);
    std::string out;
    if (appendInCodePage(wide, codePage, out)) return out;
    // The first character that has no form there, for the message.
    for (std::size_t i = 0; i < text.chars.size(); ++i) {
        std::string ignored;
        // utf16Of keeps a surrogate pair together; half a pair would fail on its own.
        if (appendInCodePage(utf16Of(text.chars[i]), codePage, ignored)) continue;
        // Positions are told from 1. In "é😀" the second character is character 2, but byte 3, as é
        // takes two bytes in UTF-8.
        throw std::runtime_error(
            (byteOffsets ? say("%1: byte %2, the first of %3, has no form in code page %4", what, text.offsets[i] + 1,
                               charShown(text.chars[i]), codePage)
                         : say("%1: character %2, %3, has no form in code page %4", what, i + 1, charShown(text.chars[i]), codePage)) +
            fix);
    }
    throw std::runtime_error(say("%1: cannot be written in code page %2", what, codePage));
}

// With flags 0, bytes that are no character do not fail the call. If it fails all the same, the
// result is empty; a zero byte ends the text, since it is passed on as a C string.
std::string fromCodePage(const std::string& bytes, unsigned codePage) {
    if (bytes.empty()) return bytes;
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], n);
    return toolcommon::utf8Of(wide.c_str());
}

std::string shownText(const std::string& bytes, unsigned codePage) {
    std::string out = "\"";
    bool plain = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        plain = plain && c < 0x80;
        if (c >= 0x80) {
            // One character of the code page: a lead byte and the byte after it, or one byte.
            const int length = IsDBCSLeadByteEx(codePage, c) && i + 1 < bytes.size() ? 2 : 1;
            wchar_t wide[2];
            const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &bytes[i], length, wide, 2);
            // A private-use character is the table's stand-in for a byte that is none.
            if (n == 1 && wide[0] >= 0xA0 && !(wide[0] >= 0xE000 && wide[0] <= 0xF8FF)) {
                out += utf8Char(wide[0]);
                // The loop adds one itself, so only the trail byte is skipped here.
                i += static_cast<std::size_t>(length) - 1;
                continue;
            }
        }
        // A high byte that gave no character comes here too. It alone is escaped, and the byte
        // after it is looked at afresh.
        if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            // Escaping the backslash keeps a typed \x01 distinct from a control byte shown that
            // way.
            if (c == '"' || c == '\\') out += '\\';
            out += static_cast<char>(c);
        }
    }
    out += "\"";
    if (plain) return sayCount(bytes.size(), "%2 (%1 byte)", "%2 (%1 bytes)", out);
    std::string values;
    char hex[4];
    for (unsigned char c : bytes) {
        std::snprintf(hex, sizeof hex, "%s%02X", values.empty() ? "" : " ", c);
        values += hex;
    }
    // In code page 936 the bytes B0 A1 come out as "啊" (2 bytes: B0 A1).
    return sayCount(bytes.size(), "%2 (%1 byte: %3)", "%2 (%1 bytes: %3)", out, values);
}

}  // namespace datahost
