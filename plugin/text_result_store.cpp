/*
 * Turns the host's C strings into views, cuts out the part between the markers and copies it into
 * a buffer tagged with the calling thread's id. Threads share only the list head and those tags,
 * both atomic; text and capacity are plain fields that pass from one owner to the next through the
 * tag. releaseAll walks and frees the list without guarding against other callers, so it must run
 * alone.
 */
#include "plugin/text_result_store.h"

#include "platform/platform.h"

#include <cstring>
#include <new>

namespace data {

// The thread's own buffer, else a free one claimed, else a new one linked in;
// null when memory runs out.
TextResultStore::Buffer* TextResultStore::bufferOf(std::uint32_t thread) {
    Buffer* const first = head_.load(std::memory_order_acquire);
    for (Buffer* b = first; b; b = b->next)
        if (b->thread.load(std::memory_order_relaxed) == thread) return b;
    for (Buffer* b = first; b; b = b->next) {
        // The exchange overwrites its expected value on failure, so each attempt needs a fresh 0.
        std::uint32_t free = 0;
        if (b->thread.load(std::memory_order_relaxed) == 0 &&
            b->thread.compare_exchange_strong(free, thread, std::memory_order_acquire))
            return b;
    }
    void* memory = platform::allocate(sizeof(Buffer) + alignof(Buffer) - 1);
    if (!memory) return nullptr;
    // The seam's blocks are aligned for any plain type, not to a cache line.
    void* at = reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(memory) + alignof(Buffer) - 1) &
                                       ~static_cast<std::uintptr_t>(alignof(Buffer) - 1));
    Buffer* b = ::new (at) Buffer{{thread}, head_.load(std::memory_order_relaxed), nullptr, 0, memory};
    // A failed exchange stores the current head in b->next, so the empty loop retries with the
    // right link. Release order publishes the filled-in fields to threads that load the head with
    // acquire.
    while (!head_.compare_exchange_weak(b->next, b, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return b;
}

const char* TextResultStore::keep(std::uint32_t thread, std::string_view part) {
    Buffer* b = bufferOf(thread);
    if (!b) return nullptr;
    // Equality also grows, to leave room for the NUL: a 64-byte part in a 64-byte buffer moves to
    // 128.
    if (part.size() >= b->capacity) {
        std::size_t grown = b->capacity < 64 ? 64 : b->capacity;
        while (grown <= part.size() && grown < static_cast<std::size_t>(-1) / 2) grown *= 2;
        if (grown <= part.size()) return nullptr;
        char* text = static_cast<char*>(platform::allocate(grown));
        if (!text) return nullptr;
        // Freed only once the new block exists, so a failed allocation leaves text and capacity
        // matching.
        platform::deallocate(b->text);
        b->text = text;
        b->capacity = grown;
    }
    if (!part.empty()) std::memcpy(b->text, part.data(), part.size());
    b->text[part.size()] = 0;
    return b->text;
}

void TextResultStore::forgetThread(std::uint32_t thread) {
    for (Buffer* b = head_.load(std::memory_order_acquire); b; b = b->next) {
        if (b->thread.load(std::memory_order_relaxed) != thread) continue;
        platform::deallocate(b->text);
        b->text = nullptr;
        b->capacity = 0;
        // Must come last: the claiming exchange in bufferOf acquires this store, and so sees the
        // null text and zero capacity.
        b->thread.store(0, std::memory_order_release);
        return;
    }
}

void TextResultStore::releaseAll() {
    Buffer* b = head_.exchange(nullptr, std::memory_order_acquire);
    while (b) {
        Buffer* next = b->next;
        platform::deallocate(b->text);
        // Read before the destructor ends the buffer's life, since b itself may lie past the start
        // of the block.
        void* block = b->block;
        b->~Buffer();
        platform::deallocate(block);
        b = next;
    }
}

namespace {
platform::Resident<TextResultStore> store;
}

TextResultStore& textResults() { return store.value; }

const char* textBetweenForHost(const char* source, const char* beginMarker, const char* endMarker) noexcept {
    auto text = [](const char* t) { return t ? std::string_view(t, platform::textLength(t)) : std::string_view(); };
    const BetweenMarkers found = textBetween(text(source), text(beginMarker), text(endMarker));
    if (found.kind == BetweenMarkers::NoBeginMarker) return kEmptyText;
    if (found.kind == BetweenMarkers::Nothing) return nullptr;
    const char* kept = textResults().keep(platform::currentThreadId(), found.part);
    return kept ? kept : kEmptyText;  // out of memory for the result
}

}  // namespace data
