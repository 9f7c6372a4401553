#include "plugin/module_lifecycle.h"

#include "daystat/run_directory.h"
#include "daystat/stat_file_cache.h"
#include "platform/platform.h"
#include "plugin/text_result_store.h"

#include <atomic>

namespace data {

namespace {
std::atomic<bool> unloaded{false};
}

void startUp() noexcept {
    unloaded = false;
    // Out of memory this early leaves no run directory: lookups then find no files.
    const auto path = platform::executablePath();
    initRunDirectory(path ? std::optional<std::string_view>(path->view()) : std::nullopt);
}

void unloadRoutine() noexcept {
    if (unloaded.exchange(true)) return;
    statFileCache().releaseStatCache();
    textResults().releaseAll();
    releaseRunDirectory();
}

}  // namespace data
