// The texts the text export has returned. The host reads a result after the
// call returns and never frees it, so each thread's last result is kept until
// that thread's next call, the thread's end, or unload: a host calling on
// every bar of every refresh does not grow, and no thread overwrites a text
// that another thread may still be reading.
#pragma once

#include "textutil/text_between.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace data {

// Each calling thread has a buffer of its own, reused from call to call and
// grown only when a result does not fit, so that a call allocates nothing
// once its thread's buffer is large enough. The buffers hang off a list that
// only ever grows while the module is loaded: a thread finds its own without
// a lock (many host threads call at once), claims a free one with one atomic
// exchange, and only its owner ever writes it.
class TextResultStore {
public:
    constexpr TextResultStore() = default;
    // The thread's buffer, now holding part and a NUL; null when memory runs out.
    const char* keep(std::uint32_t thread, std::string_view part);
    // Gives up the thread's buffer (its last result with it) for another thread to claim.
    void forgetThread(std::uint32_t thread);
    // At unload, when no call runs: frees everything.
    void releaseAll();

private:
    // One cache line each, so that threads reading the list do not contend
    // with an owner growing its buffer.
    struct alignas(64) Buffer {
        std::atomic<std::uint32_t> thread;  // the owner, 0 when free
        Buffer* next;                       // set before the buffer is linked in, never changed
        char* text;
        std::size_t capacity;
        void* block;  // what the seam gave, of which the buffer is the aligned part
    };
    Buffer* bufferOf(std::uint32_t thread);
    std::atomic<Buffer*> head_{nullptr};
};

TextResultStore& textResults();

// The text export's work: null texts count as empty; the result stays
// readable until the calling thread's next call.
const char* textBetweenForHost(const char* source, const char* beginMarker, const char* endMarker) noexcept;

}  // namespace data
