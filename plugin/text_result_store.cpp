#include "plugin/text_result_store.h"

#include "platform/platform.h"

#include <cstring>
#include <utility>

namespace data {

TextResultStore::Kept* TextResultStore::find(std::uint32_t thread) {
    for (std::size_t i = 0; i < count_; ++i)
        if (kept_[i].thread == thread) return &kept_[i];
    return nullptr;
}

bool TextResultStore::makeRoom() {
    if (count_ < capacity_) return true;
    const std::size_t grown = capacity_ ? 2 * capacity_ : 8;
    auto* more = static_cast<Kept*>(platform::allocate(grown * sizeof(Kept)));
    if (!more) return false;
    if (count_) std::memcpy(more, kept_, count_ * sizeof(Kept));
    platform::deallocate(kept_);
    kept_ = more;
    capacity_ = grown;
    return true;
}

const char* TextResultStore::keep(std::uint32_t thread, TextPart part) {
    const char* text = part.get();
    char* previous = nullptr;  // released after the lock
    {
        platform::LockGuard hold(lock_);
        Kept* found = find(thread);
        if (found) {
            previous = found->text;
            if (part.ownsText()) {
                found->text = part.release();
            } else {
                *found = kept_[--count_];
            }
        } else if (part.ownsText()) {
            if (!makeRoom()) return kEmptyText;  // part releases its text
            kept_[count_++] = Kept{thread, part.release()};
        }
    }
    platform::deallocate(previous);
    return text;
}

void TextResultStore::forgetThread(std::uint32_t thread) {
    char* previous = nullptr;
    {
        platform::LockGuard hold(lock_);
        Kept* found = find(thread);
        if (!found) return;
        previous = found->text;
        *found = kept_[--count_];
    }
    platform::deallocate(previous);
}

void TextResultStore::releaseAll() {
    Kept* all;
    std::size_t n;
    {
        platform::LockGuard hold(lock_);
        all = kept_;
        n = count_;
        kept_ = nullptr;
        count_ = capacity_ = 0;
    }
    for (std::size_t i = 0; i < n; ++i) platform::deallocate(all[i].text);
    platform::deallocate(all);
}

namespace {
platform::Resident<TextResultStore> store;
}

TextResultStore& textResults() { return store.value; }

const char* textBetweenForHost(const char* source, const char* beginMarker, const char* endMarker) noexcept {
    auto text = [](const char* t) { return t ? std::string_view(t) : std::string_view(); };
    auto part = textBetween(text(source), text(beginMarker), text(endMarker));
    if (!part) return kEmptyText;  // out of memory for the result
    return textResults().keep(platform::currentThreadId(), std::move(*part));
}

}  // namespace data
