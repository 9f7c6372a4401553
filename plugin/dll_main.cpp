// The module's entry point, which the loader calls at process and thread
// attach and detach. Declared in plain types, so that nothing above the
// platform's Windows side needs the system's headers.
#include "platform/platform.h"
#include "plugin/module_lifecycle.h"
#include "plugin/text_result_store.h"

namespace {
// The loader's reasons for calling.
constexpr unsigned long kProcessDetach = 0;
constexpr unsigned long kProcessAttach = 1;
constexpr unsigned long kThreadDetach = 3;
}  // namespace

// BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID): DWORD is an unsigned long.
extern "C" __attribute__((stdcall)) int DllMain(void* /*module*/, unsigned long reason, void* reserved) {
    switch (reason) {
        case kProcessAttach:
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

// The MinGW start-up code links the runtime's x87 reset for a thread-attach
// case that its callback never reaches; this stand-in, which does nothing,
// keeps every x87 instruction out of the module and leaves the host's threads
// with the FPU state the host gave them.
extern "C" void _fpreset() {}
