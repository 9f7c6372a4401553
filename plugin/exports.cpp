// The four functions the host calls, stdcall, exported under their decorated
// names only (see DATA.def). Each hands its arguments on unchanged.
#include "indicators/bigorder.h"
#include "indicators/first.h"
#include "indicators/order.h"
#include "plugin/text_result_store.h"

#include <cstdint>

extern "C" {

__attribute__((stdcall)) std::int32_t exportBigOrder(const void* record) { return data::BIGORDER(record); }

__attribute__((stdcall)) std::int32_t exportFirst(const void* record) { return data::FIRST(record); }

__attribute__((stdcall)) std::int32_t exportOrder(const void* record) { return data::ORDER(record); }

// The fourth text takes no part in the result and, like the others, is only read.
__attribute__((stdcall)) const char* exportTextBetween(const char* sourceText, const char* beginMarker,
                                                      const char* endMarker, const char* /*resultSlot*/) {
    return data::textBetweenForHost(sourceText, beginMarker, endMarker);
}
}
