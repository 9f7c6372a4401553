#include "platform/platform.h"
#include "plugin/module_lifecycle.h"
#include "plugin/text_result_store.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            data::startUp();
            break;
        case DLL_THREAD_DETACH:
            // A thread that ends takes its last text result with it.
            data::textResults().forgetThread(data::platform::currentThreadId());
            break;
        case DLL_PROCESS_DETACH:
            // At process exit (reserved non-null) the system has already stopped
            // the other threads wherever they were, perhaps inside a call that
            // holds the cache's lock, and it takes the memory back itself: only
            // a FreeLibrary releases, so that exit can never wait on that lock.
            if (!reserved) data::unloadRoutine();
            break;
        default:
            break;
    }
    return TRUE;
}
