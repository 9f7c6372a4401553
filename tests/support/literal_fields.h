// The indicators' parameter and field rules written out plainly: which field
// the truncated parameters choose, and the value a paired bar receives.
#pragma once

#include "hostkit/float_bits.h"
#include "tests/support/literal_ratio.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

// Bytes at or past the end read as 0.
inline std::uint32_t readField(const std::vector<std::uint8_t>& b, std::size_t offset, int width) {
    std::uint32_t value = 0;
    for (int k = 0; k < width; ++k) {
        const std::size_t at = offset + static_cast<std::size_t>(k);
        value |= static_cast<std::uint32_t>(at < b.size() ? b[at] : 0) << (8 * k);
    }
    return value;
}

// A parameter as the indicators take it: the float truncated toward zero.
inline bool paramIs(std::uint32_t bits, int value) {
    return std::trunc(static_cast<double>(hostkit::bitsFloat(bits))) == value;
}

struct Field {
    std::size_t offset;
    int width;
    std::uint32_t divisor;
};

inline std::optional<Field> bigOrderField(std::uint32_t param1, std::uint32_t param2) {
    std::size_t group;
    if (paramIs(param1, 1))
        group = 8;
    else if (paramIs(param1, 2))
        group = 14;
    else
        return std::nullopt;
    if (paramIs(param2, 1)) return Field{group, 2, 1000};
    if (paramIs(param2, 3)) return Field{group + 4, 2, 1000};
    return Field{group + 2, 2, 1000};
}

inline std::optional<Field> orderField(std::uint32_t param1) {
    if (paramIs(param1, 1)) return Field{2, 3, 1};
    if (paramIs(param1, 2)) return Field{5, 3, 1};
    return std::nullopt;
}

// The field over its divisor, rounded to the nearest float.
inline std::uint32_t valueBits(const std::vector<std::uint8_t>& record, Field f) {
    return ratioToFloat32(readField(record, f.offset, f.width), f.divisor).bits;
}

}  // namespace testsupport
