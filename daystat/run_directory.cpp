/*
 * Keeps one process-wide copy of the executable's directory and lends out views of it, which must
 * not be used after releaseRunDirectory or another initRunDirectory.
 */
#include "daystat/run_directory.h"

#include "platform/platform.h"

#include <utility>

namespace data {

namespace {
struct RunDirectory {
    platform::Text text;
    // Tells an unknown directory from an empty one, which a path without a backslash gives.
    bool known = false;
};
platform::Resident<RunDirectory> store;
}  // namespace

std::optional<std::string_view> runDirectory() {
    if (!store.value.known) return std::nullopt;
    return store.value.text.view();
}

bool initRunDirectory(std::optional<std::string_view> executablePath) {
    releaseRunDirectory();
    if (!executablePath) return true;
    auto dir = platform::Text::copyOf(directoryOf(*executablePath, platform::isLeadByte));
    if (!dir) return false;
    store.value.text = std::move(*dir);
    store.value.known = true;
    return true;
}

void releaseRunDirectory() {
    store.value.known = false;
    store.value.text = platform::Text();
}

std::string_view directoryOf(std::string_view path, bool (*isLeadByte)(unsigned char)) {
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        // With B9 a lead byte, the bytes B9 5C 5C skip index 1 and cut at 2, keeping the character
        // whole.
        if (isLeadByte(c))
            ++i;
        else if (c == '\\')
            cut = i;
    }
    return cut == std::string_view::npos ? std::string_view() : std::string_view(path.data(), cut);
}

}  // namespace data
