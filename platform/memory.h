// The module's own allocation. Nothing in DATA.dll goes through the C++
// runtime's operator new: a failed allocation is a null pointer that the caller
// turns into a refusal, never an exception that would need the runtime's
// unwinder inside the host's process.
#pragma once

#include <cstddef>

namespace data::platform {

// size bytes, or null when memory runs out.
void* allocate(std::size_t size) noexcept;
// Gives back what allocate gave; null is ignored.
void deallocate(void* p) noexcept;

// A process-wide object that is emptied by the unload routine and never
// destroyed by the runtime: at process exit other threads may have been
// stopped inside a call, and freeing then could wait on a lock for ever.
template <class T>
union Resident {
    constexpr Resident() : value() {}
    ~Resident() {}
    T value;
};

}  // namespace data::platform
