#include "platform/platform.h"
#include "plugin/module_lifecycle.h"
#include "plugin/text_result_store.h"

#include <windows.h>

// The static C++ runtime's emergency exception pool: allocated at load, and
// given back only on request, so a host that loads and frees the module again
// and again would lose it each time.
namespace __gnu_cxx {
void __freeres();
}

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
            data::unloadRoutine();
            if (!reserved) __gnu_cxx::__freeres();  // freed, not process exit
            break;
        default:
            break;
    }
    return TRUE;
}
