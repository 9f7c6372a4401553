// The texts the text export has returned. The host reads a result after the
// call returns and never frees it, so each thread's last result is kept until
// that thread's next call, the thread's end, or unload: a host calling on
// every bar of every refresh does not grow, and no thread frees a text that
// another thread may still be reading.
#pragma once

#include "platform/mutex.h"
#include "textutil/text_between.h"

#include <cstddef>
#include <cstdint>

namespace data {

class TextResultStore {
public:
    constexpr TextResultStore() = default;
    // Keeps part as the thread's result, releasing its previous one, and
    // returns the text; the constant empty text when memory for the keeping
    // runs out.
    const char* keep(std::uint32_t thread, TextPart part);
    void forgetThread(std::uint32_t thread);
    void releaseAll();

private:
    struct Kept {
        std::uint32_t thread;
        char* text;  // made by the text operation, released with platform::deallocate
    };
    Kept* find(std::uint32_t thread);
    bool makeRoom();
    // A plain list: there are only as many entries as threads that called, and
    // unlike a hash map it does no float arithmetic on the host's FPU.
    platform::Mutex lock_;
    Kept* kept_ = nullptr;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

TextResultStore& textResults();

// The text export's work: null texts count as empty; the result stays
// readable until the calling thread's next call.
const char* textBetweenForHost(const char* source, const char* beginMarker, const char* endMarker) noexcept;

}  // namespace data
