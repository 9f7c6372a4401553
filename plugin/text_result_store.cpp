#include "plugin/text_result_store.h"

#include "platform/platform.h"

#include <mutex>

namespace data {

const char* TextResultStore::keep(std::uint32_t thread, TextPart part) {
    const char* text = part.get();
    TextPart previous = TextPart::null();  // released after the lock
    std::lock_guard<platform::Mutex> hold(lock_);
    auto found = kept_.find(thread);
    if (found != kept_.end()) {
        previous = std::move(found->second);
        kept_.erase(found);
    }
    if (part.ownsText()) kept_.emplace(thread, std::move(part));
    return text;
}

void TextResultStore::forgetThread(std::uint32_t thread) {
    TextPart previous = TextPart::null();
    std::lock_guard<platform::Mutex> hold(lock_);
    auto found = kept_.find(thread);
    if (found == kept_.end()) return;
    previous = std::move(found->second);
    kept_.erase(found);
}

void TextResultStore::releaseAll() {
    std::unordered_map<std::uint32_t, TextPart> all;
    std::lock_guard<platform::Mutex> hold(lock_);
    all.swap(kept_);
}

TextResultStore& textResults() {
    static TextResultStore store;
    return store;
}

const char* textBetweenForHost(const char* source, const char* beginMarker, const char* endMarker) noexcept {
    try {
        auto text = [](const char* t) { return t ? std::string_view(t) : std::string_view(); };
        return textResults().keep(platform::currentThreadId(),
                                  textBetween(text(source), text(beginMarker), text(endMarker)));
    } catch (...) {
        return kEmptyText;  // out of memory for the result or its keeping
    }
}

}  // namespace data
