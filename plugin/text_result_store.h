// The texts the text export has returned. The host reads a result after the
// call returns and never frees it, so each thread's last result is kept until
// that thread's next call, the thread's end, or unload: a host calling on
// every bar of every refresh does not grow, and no thread frees a text that
// another thread may still be reading.
#pragma once

#include "platform/mutex.h"
#include "textutil/text_between.h"

#include <cstdint>
#include <vector>

namespace data {

class TextResultStore {
public:
    // Keeps part as the thread's result, releasing its previous one; returns the text.
    const char* keep(std::uint32_t thread, TextPart part);
    void forgetThread(std::uint32_t thread);
    void releaseAll();

private:
    struct Kept {
        std::uint32_t thread;
        TextPart text;
    };
    // A plain list: there are only as many entries as threads that called, and
    // unlike a hash map it does no float arithmetic on the host's FPU.
    platform::Mutex lock_;
    std::vector<Kept> kept_;
};

TextResultStore& textResults();

// The text export's work: null texts count as empty; the result stays
// readable until the calling thread's next call. Throws nothing.
const char* textBetweenForHost(const char* source, const char* beginMarker, const char* endMarker) noexcept;

}  // namespace data
