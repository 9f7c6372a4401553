#include "daystat/run_directory.h"

namespace data {

namespace {
std::string& runDirectoryStore() {
    static std::string dir;
    return dir;
}
}  // namespace

const std::string& runDirectory() { return runDirectoryStore(); }

void initRunDirectory(const std::string& executablePath) { runDirectoryStore() = directoryOf(executablePath); }

std::string directoryOf(const std::string& path) {
    std::size_t cut = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (c >= 0x80)
            ++i;
        else if (c == '\\')
            cut = i;
    }
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace data
