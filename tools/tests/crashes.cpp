// A 32-bit DLL with the plug-in's exports whose indicators crash: a write
// through a null pointer, as a faulty plug-in would make, for datahost to
// report.
#include <cstdint>

namespace {

std::int32_t crash() {
    *static_cast<volatile std::int32_t*>(nullptr) = 1;
    return 0;
}

}  // namespace

extern "C" {
__attribute__((stdcall)) std::int32_t crashBigOrder(const void*) { return crash(); }
__attribute__((stdcall)) std::int32_t crashFirst(const void*) { return crash(); }
__attribute__((stdcall)) std::int32_t crashOrder(const void*) { return crash(); }
__attribute__((stdcall)) const char* crashText(const char*, const char*, const char*, const char*) { return nullptr; }
}
