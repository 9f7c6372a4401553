// The text operations against the literal rules. Input: source, begin marker,
// end marker and a start-position byte, separated by NUL bytes (the texts are
// NUL-terminated, so a NUL can only end one); a missing text is a null pointer.
#include "literal_text.h"
#include "plugin/text_result_store.h"
#include "textutil/text_between.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

void checkMade(const data::TextPart& part, const literal::Text& want) {
    switch (want.form) {
        case literal::Text::Null:
            require(part.get() == nullptr, "textBetween: expected null");
            break;
        case literal::Text::ConstantEmpty:
            require(part.get() == data::kEmptyText, "textBetween: expected the constant empty text");
            break;
        case literal::Text::Made:
            require(part.get() != nullptr && part.get() != data::kEmptyText && want.bytes == part.get(),
                    "textBetween: wrong bytes");
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> parts;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            parts.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    parts.push_back(current);
    auto arg = [&](std::size_t k) -> const char* { return k < parts.size() ? parts[k].c_str() : nullptr; };
    auto text = [](const char* t) { return t ? t : ""; };
    const char* source = arg(0);
    const char* beginMarker = arg(1);
    const char* endMarker = arg(2);
    const std::int64_t start = parts.size() > 3 && !parts[3].empty() ? static_cast<std::int8_t>(parts[3][0]) : 0;

    require(data::findText(text(source), text(beginMarker)) ==
                literal::findText(text(source), text(beginMarker), std::nullopt),
            "findText from the start");
    require(data::findText(text(source), text(endMarker), start) ==
                literal::findText(text(source), text(endMarker), start),
            "findText from a start position");

    const literal::Text want = literal::textBetween(text(source), text(beginMarker), text(endMarker));
    checkMade(data::textBetween(text(source), text(beginMarker), text(endMarker)), want);

    const char* got = data::textBetweenForHost(source, beginMarker, endMarker);
    switch (want.form) {
        case literal::Text::Null:
            require(got == nullptr, "export: expected null");
            break;
        case literal::Text::ConstantEmpty:
            require(got == data::kEmptyText, "export: expected the constant empty text");
            break;
        case literal::Text::Made:
            require(got != nullptr && want.bytes == got, "export: wrong bytes");
            break;
    }
    return 0;
}
