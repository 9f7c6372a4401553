// What an indicator call left: its return value and the bits of every slot,
// for the tests that compare a call made under faults with the same call whole
// or refused.
#pragma once

#include "hostkit/record_builder.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace testsupport {

struct CallOutcome {
    std::int32_t ret;
    std::vector<std::uint32_t> slots;
    bool operator==(const CallOutcome& o) const { return ret == o.ret && slots == o.slots; }
};

inline std::ostream& operator<<(std::ostream& os, const CallOutcome& o) {
    os << "return " << o.ret << ", slots";
    for (std::uint32_t s : o.slots) os << ' ' << std::hex << s << std::dec;
    return os;
}

// A refused call: -1, and each of the bars' slots as the host passed it.
inline CallOutcome refusedCall(std::size_t bars) { return {-1, std::vector<std::uint32_t>(bars, hostkit::kUntouched)}; }

}  // namespace testsupport
