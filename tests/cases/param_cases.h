// The parameters of BIGORDER and ORDER and the field each pair picks, shared by
// the native unit test and the Wine test (which runs them under every
// floating-point state a host may run with). Parameters are float bits;
// nothing stands for a parameter the host does not supply.
#pragma once

#include "hostkit/float_bits.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace cases {

using Param = std::optional<std::uint32_t>;

inline Param P(float f) { return hostkit::floatBits(f); }
inline const Param kMissing = std::nullopt;
constexpr std::uint32_t kQNaN = 0x7FC00000, kSNaN = 0x7F800001, kNegQNaN = 0xFFC00000, kNegSNaN = 0xFFC00001,
                        kInf = 0x7F800000, kNegInf = 0xFF800000, kDenorm = 0x00000001, kNegZero = 0x80000000;

struct BigOrderParams {
    Param p1, p2;
    int field;  // 0 to 5: bigOrder11 to bigOrder23; -1: none
};

inline const std::vector<BigOrderParams>& bigOrderParamCases() {
    static const std::vector<BigOrderParams> all = {
        {P(1), P(1), 0}, {P(1), P(2), 1}, {P(1), P(3), 2}, {P(2), P(1), 3}, {P(2), P(2), 4}, {P(2), P(3), 5},
        // A second parameter outside 1 to 3 falls back on the middle field.
        {P(1), P(0), 1}, {P(1), P(4), 1}, {P(1), P(-1), 1}, {P(2), P(0), 4}, {P(2), P(4), 4}, {P(2), P(1e9f), 4},
        {P(1), kQNaN, 1}, {P(1), kSNaN, 1}, {P(2), kSNaN, 4}, {P(2), kNegQNaN, 4}, {P(1), kInf, 1},
        {P(2), kNegInf, 4}, {P(1), P(3e9f), 1}, {P(1), P(-3e9f), 1}, {P(1), P(2147483648.0f), 1},
        {P(2), P(-2147483648.0f), 4}, {P(2), P(4294967296.0f), 4}, {P(2), P(4294967808.0f), 4},
        {P(1), kDenorm, 1}, {P(2), kMissing, 4}, {P(1), kMissing, 1},
        // A first parameter other than 1 and 2 selects nothing.
        {P(0), P(1), -1}, {P(3), P(2), -1}, {P(-1), P(1), -1}, {P(-2), P(2), -1}, {P(0.5f), P(1), -1},
        {P(-0.5f), P(1), -1}, {P(0.99999994f), P(1), -1}, {kQNaN, P(1), -1}, {kSNaN, P(1), -1},
        {kNegQNaN, P(2), -1}, {kNegSNaN, P(1), -1}, {kInf, P(1), -1}, {kNegInf, P(2), -1}, {P(3e9f), P(1), -1},
        {P(-3e9f), P(1), -1}, {P(4294967296.0f), P(1), -1}, {P(2147483648.0f), P(1), -1},
        {P(2147483520.0f), P(1), -1}, {P(-2147483648.0f), P(1), -1}, {P(1e30f), P(3), -1}, {kDenorm, P(1), -1},
        {kNegZero, P(1), -1}, {kMissing, P(1), -1}, {kMissing, kMissing, -1},
        // Fractions truncate toward zero.
        {P(1.9f), P(2.99f), 1}, {P(2.5f), P(3.7f), 5}, {P(1.0000001f), P(3.0f), 2}, {P(1.0000001f), P(3.0000002f), 2},
        {P(2.9999998f), P(1.0f), 3}, {P(2.9999998f), P(1.5f), 3}, {P(-1.9f), P(1), -1}, {P(1), P(-0.9f), 1},
        {P(1), P(-1.5f), 1}, {P(2), P(2.9999998f), 4}, {P(2), P(3.9999998f), 5},
    };
    return all;
}

struct OrderParams {
    Param p1, p2;
    int field;  // 1 or 2: orderValue1 or orderValue2; 0: none
};

inline const std::vector<OrderParams>& orderParamCases() {
    static const std::vector<OrderParams> all = {
        {P(1), kMissing, 1}, {P(2), kMissing, 2}, {P(1), P(2), 1}, {P(2), P(1), 2},  // parameter 2 changes nothing
        {P(2), kQNaN, 2}, {kMissing, P(1), 0}, {kMissing, kMissing, 0},
        {P(1.9f), kMissing, 1}, {P(2.7f), kMissing, 2}, {P(1.0000001f), kMissing, 1}, {P(2.9999998f), kMissing, 2},
        {P(0), kMissing, 0}, {P(3), P(1), 0}, {P(-1), kMissing, 0}, {P(-2), P(2), 0}, {P(0.5f), kMissing, 0},
        {P(-0.5f), kMissing, 0}, {P(0.99999994f), P(1), 0}, {P(3.0f), kMissing, 0}, {kDenorm, kMissing, 0},
        {kNegZero, kMissing, 0}, {kQNaN, kMissing, 0}, {kSNaN, kMissing, 0}, {kNegQNaN, kMissing, 0},
        {kNegSNaN, kMissing, 0}, {kInf, kMissing, 0}, {kNegInf, kMissing, 0}, {P(1e10f), kMissing, 0},
        {P(-1e10f), kMissing, 0}, {P(3e9f), kMissing, 0}, {P(-3e9f), kMissing, 0}, {P(2147483648.0f), kMissing, 0},
        {P(-2147483648.0f), kMissing, 0}, {P(4294967296.0f), kMissing, 0}, {P(4294967808.0f), kMissing, 0},
    };
    return all;
}

}  // namespace cases
