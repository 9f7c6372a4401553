// The module's entry point, which the loader calls, under its lock, at process
// and thread attach and detach. No C runtime start-up code is linked (see
// plugin/CMakeLists.txt): this is all the start-up there is. It runs the
// module's C++ constructors, fixes the run directory and, at a FreeLibrary,
// the unload routine; it looks up, loads and frees no other module, applies no
// pseudo-relocations, and has no path that prints to the host or aborts it.
// Declared in plain types, so that nothing above the platform's Windows side
// needs the system's headers.
#include "platform/platform.h"
#include "plugin/module_lifecycle.h"
#include "plugin/text_result_store.h"

#include <cstddef>

namespace {
// The loader's reasons for calling.
constexpr unsigned long kProcessDetach = 0;
constexpr unsigned long kProcessAttach = 1;
constexpr unsigned long kThreadDetach = 3;
}  // namespace

// The constructors of the module's objects with static storage, which ld and
// lld both gather from the .ctors sections into this list: a -1, the
// functions, a 0.
extern "C" void (*__CTOR_LIST__[])();

// The constructors register the destructors of the process-wide objects here.
// Those are never destroyed (platform::Resident): the unload routine empties
// them, and at process exit nothing may wait on their locks. So nothing is kept.
extern "C" int atexit(void (*)()) { return 0; }

namespace {
// In the order the runtime's start-up runs them: last to first.
void runConstructors() {
    std::size_t n = 1;
    while (__CTOR_LIST__[n]) ++n;
    while (--n > 0) __CTOR_LIST__[n]();
}
}  // namespace

// BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID): DWORD is an unsigned long.
extern "C" __attribute__((stdcall)) int DllMain(void* /*module*/, unsigned long reason, void* reserved) {
    switch (reason) {
        case kProcessAttach:
            runConstructors();
            data::startUp();
            break;
        case kThreadDetach:
            // A thread that ends takes its last text result with it.
            data::textResults().forgetThread(data::platform::currentThreadId());
            break;
        case kProcessDetach:
            // At process exit (reserved non-null) the system has already stopped
            // the other threads wherever they were, perhaps inside a call that
            // holds the cache's lock, and it takes the memory back itself: only
            // a FreeLibrary releases, so that exit can never wait on that lock.
            if (!reserved) data::unloadRoutine();
            break;
        default:
            break;
    }
    return 1;
}
