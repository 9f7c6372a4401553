#include "platform/platform.h"
#include "plugin/module_lifecycle.h"
#include "plugin/text_result_store.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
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
            break;
        default:
            break;
    }
    return TRUE;
}
