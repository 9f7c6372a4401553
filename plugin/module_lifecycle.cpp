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
    try {
        initRunDirectory(platform::executablePath());
    } catch (...) {
        // Out of memory this early: the run directory stays empty and lookups
        // simply find no files.
    }
}

void unloadRoutine() noexcept {
    if (unloaded.exchange(true)) return;
    statFileCache().releaseStatCache();
    textResults().releaseAll();
}

}  // namespace data
