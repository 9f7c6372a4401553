#include "plugin/text_result_store.h"

#include "platform/platform.h"

#include <algorithm>
#include <mutex>

namespace data {

const char* TextResultStore::keep(std::uint32_t thread, TextPart part) {
    const char* text = part.get();
    TextPart previous = TextPart::null();  // released after the lock
    std::lock_guard<platform::Mutex> hold(lock_);
    auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.thread == thread; });
    if (found != kept_.end()) {
        previous = std::move(found->text);
        if (part.ownsText())
            found->text = std::move(part);
        else
            kept_.erase(found);
    } else if (part.ownsText()) {
        kept_.push_back(Kept{thread, std::move(part)});
    }
    return text;
}

void TextResultStore::forgetThread(std::uint32_t thread) {
    TextPart previous = TextPart::null();
    std::lock_guard<platform::Mutex> hold(lock_);
    auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.thread == thread; });
    if (found == kept_.end()) return;
    previous = std::move(found->text);
    kept_.erase(found);
}

void TextResultStore::releaseAll() {
    std::vector<Kept> all;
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
