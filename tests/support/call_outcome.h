// What an indicator call left: its return value, the bits of every slot and
// whether the guard words around the slots are as they were, for the tests
// that compare a call with the same call whole, refused or made elsewhere.
#pragma once

#include "hostkit/record_builder.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace testsupport {

// A slot the call left as the host filled it, in tables of slots.
constexpr std::uint32_t U = hostkit::kUntouched;

struct CallOutcome {
    std::int32_t ret;
    std::vector<std::uint32_t> slots;
    bool guardsIntact = true;
    bool operator==(const CallOutcome& o) const {
        return ret == o.ret && slots == o.slots && guardsIntact == o.guardsIntact;
    }
};

inline std::ostream& operator<<(std::ostream& os, const CallOutcome& o) {
    os << "return " << o.ret << ", slots";
    for (std::uint32_t s : o.slots) os << ' ' << std::hex << s << std::dec;
    return os << (o.guardsIntact ? "" : ", a guard word overwritten");
}

// A refused call: -1, and each of the bars' slots as the host passed it.
inline CallOutcome refusedCall(std::size_t bars) { return {-1, std::vector<std::uint32_t>(bars, hostkit::kUntouched)}; }

// Calls fn on the record the builder builds, and what the call left.
template <class Call>
CallOutcome outcomeOf(hostkit::RecordBuilder& builder, Call&& fn) {
    const std::int32_t ret = fn(builder.build());
    return {ret, builder.results(), builder.guardsIntact()};
}

}  // namespace testsupport
