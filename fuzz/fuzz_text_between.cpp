// The text operations against the literal rules. Input: source, begin marker,
// end marker and a start-position byte, separated by NUL bytes (the texts are
// NUL-terminated, so a NUL can only end one); a missing text is a null pointer.
#include "fuzz/fuzz_require.h"
#include "plugin/text_result_store.h"
#include "tests/support/literal_text.h"
#include "textutil/text_between.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzzing::require;

// The result in the form the rules give: null, the constant empty text, or a made text of those bytes.
bool sameResult(const char* got, const testsupport::Between& want) {
    switch (want.form) {
        case testsupport::Between::Form::Null: return got == nullptr;
        case testsupport::Between::Form::ConstantEmpty: return got == data::kEmptyText;
        case testsupport::Between::Form::Text: return got != nullptr && got != data::kEmptyText && want.text == got;
    }
    return false;
}

// Where the operation found the result, in the same terms.
bool sameFound(const data::BetweenMarkers& found, const testsupport::Between& want) {
    switch (found.kind) {
        case data::BetweenMarkers::NoBeginMarker: return want.form == testsupport::Between::Form::ConstantEmpty;
        case data::BetweenMarkers::Nothing: return want.form == testsupport::Between::Form::Null;
        case data::BetweenMarkers::Part: return want.form == testsupport::Between::Form::Text && want.text == found.part;
    }
    return false;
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
    auto text = [](const char* t) { return std::string(t ? t : ""); };
    const char* source = arg(0);
    const char* beginMarker = arg(1);
    const char* endMarker = arg(2);
    const std::int64_t start = parts.size() > 3 && !parts[3].empty() ? static_cast<std::int8_t>(parts[3][0]) : 0;

    require(data::findText(text(source), text(beginMarker)) ==
                testsupport::findText(text(source), text(beginMarker), std::nullopt),
            "findText from the start");
    require(data::findText(text(source), text(endMarker), start) ==
                testsupport::findText(text(source), text(endMarker), start),
            "findText from a start position");

    const testsupport::Between want = testsupport::textBetween(text(source), text(beginMarker), text(endMarker));
    require(sameFound(data::textBetween(text(source), text(beginMarker), text(endMarker)), want), "textBetween");
    require(sameResult(data::textBetweenForHost(source, beginMarker, endMarker), want), "the export's function");
    return 0;
}
