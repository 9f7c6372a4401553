// The parameters of BIGORDER and ORDER and the field each pair picks, shared by
// the native unit test and the Wine test (which runs them under every
// floating-point state a host may run with). Parameters are float bits;
// nothing stands for a parameter the host does not supply.
#pragma once

#include "daystat/day_stat_file.h"
#include "hostkit/float_bits.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

using Param = std::optional<std::uint32_t>;

// Keeps the float as its bits, so a case reaches the test without passing through a floating-point
// register again.
inline Param P(float f) { return hostkit::floatBits(f); }
// The host supplies no such parameter, which differs from supplying 0 or a NaN.
inline const Param kMissing = std::nullopt;
// NaNs are given as bits because loading a signaling one, such as 0x7F800001 with its top mantissa
// bit clear, as a float can turn it into a quiet one.
constexpr std::uint32_t kQNaN = 0x7FC00000, kSNaN = 0x7F800001, kNegQNaN = 0xFFC00000, kNegSNaN = 0xFFC00001,
                        kInf = 0x7F800000, kNegInf = 0xFF800000, kDenorm = 0x00000001, kNegZero = 0x80000000;

using PickedField = std::optional<data::StatField>;  // nothing: the parameters pick none
// Short names that keep each case on part of a line: the first digit follows the first parameter,
// and for the b names the second digit follows the second parameter.
inline constexpr data::StatField b11 = data::field::bigOrder11, b12 = data::field::bigOrder12,
                                 b13 = data::field::bigOrder13, b21 = data::field::bigOrder21,
                                 b22 = data::field::bigOrder22, b23 = data::field::bigOrder23,
                                 o1 = data::field::orderValue1, o2 = data::field::orderValue2;
// An expected result, not an input: no field is picked. kMissing is its counterpart among the
// parameters.
inline const PickedField kNone = std::nullopt;

// The rows below fill the members by position, so their order must stay: both parameters, then the
// field expected for them.
struct BigOrderParams {
    Param p1, p2;
    PickedField field;
};

// Many values sit at the edge of a conversion. 0.99999994f is the last float below 1 and must
// truncate to 0, not round to 1; 2147483520 is the last float below 2^31, where the int32 range
// ends; 4294967296 is 2^32, whose low 32 bits are 0. In the last group 2.5 and 3.7 become 2 and 3,
// which pick b23, while a second parameter of -0.9 becomes 0 and falls back on b12.
inline const std::vector<BigOrderParams>& bigOrderParamCases() {
    static const std::vector<BigOrderParams> all = {
        {P(1), P(1), b11}, {P(1), P(2), b12}, {P(1), P(3), b13}, {P(2), P(1), b21}, {P(2), P(2), b22}, {P(2), P(3), b23},
        // A second parameter outside 1 to 3 falls back on the middle field.
        {P(1), P(0), b12}, {P(1), P(4), b12}, {P(1), P(-1), b12}, {P(2), P(0), b22}, {P(2), P(4), b22}, {P(2), P(1e9f), b22},
        {P(1), kQNaN, b12}, {P(1), kSNaN, b12}, {P(2), kSNaN, b22}, {P(2), kNegQNaN, b22}, {P(1), kInf, b12},
        {P(2), kNegInf, b22}, {P(1), P(3e9f), b12}, {P(1), P(-3e9f), b12}, {P(1), P(2147483648.0f), b12},
        {P(2), P(-2147483648.0f), b22}, {P(2), P(4294967296.0f), b22}, {P(2), P(4294967808.0f), b22},
        {P(1), kDenorm, b12}, {P(2), kMissing, b22}, {P(1), kMissing, b12},
        // A first parameter other than 1 and 2 selects nothing.
        {P(0), P(1), kNone}, {P(3), P(2), kNone}, {P(-1), P(1), kNone}, {P(-2), P(2), kNone}, {P(0.5f), P(1), kNone},
        {P(-0.5f), P(1), kNone}, {P(0.99999994f), P(1), kNone}, {kQNaN, P(1), kNone}, {kSNaN, P(1), kNone},
        {kNegQNaN, P(2), kNone}, {kNegSNaN, P(1), kNone}, {kInf, P(1), kNone}, {kNegInf, P(2), kNone}, {P(3e9f), P(1), kNone},
        {P(-3e9f), P(1), kNone}, {P(4294967296.0f), P(1), kNone}, {P(2147483648.0f), P(1), kNone},
        {P(2147483520.0f), P(1), kNone}, {P(-2147483648.0f), P(1), kNone}, {P(1e30f), P(3), kNone}, {kDenorm, P(1), kNone},
        {kNegZero, P(1), kNone}, {kMissing, P(1), kNone}, {kMissing, kMissing, kNone},
        // Fractions truncate toward zero.
        {P(1.9f), P(2.99f), b12}, {P(2.5f), P(3.7f), b23}, {P(1.0000001f), P(3.0f), b13}, {P(1.0000001f), P(3.0000002f), b13},
        {P(2.9999998f), P(1.0f), b21}, {P(2.9999998f), P(1.5f), b21}, {P(-1.9f), P(1), kNone}, {P(1), P(-0.9f), b12},
        {P(1), P(-1.5f), b12}, {P(2), P(2.9999998f), b22}, {P(2), P(3.9999998f), b23},
    };
    return all;
}

// Carries a second parameter although the field depends on the first alone, so that rows can show
// that supplying, changing or omitting it makes no difference.
struct OrderParams {
    Param p1, p2;
    PickedField field;
};

// The first parameter is truncated as for BIGORDER: 1.9 picks o1 and 2.9999998 picks o2, while
// 0.99999994 becomes 0 and 3 is out of range, so both pick nothing. The list is built on the first
// call and lives until the process ends, so references to its rows stay valid.
inline const std::vector<OrderParams>& orderParamCases() {
    static const std::vector<OrderParams> all = {
        {P(1), kMissing, o1}, {P(2), kMissing, o2}, {P(1), P(2), o1}, {P(2), P(1), o2},  // parameter 2 changes nothing
        {P(2), kQNaN, o2}, {kMissing, P(1), kNone}, {kMissing, kMissing, kNone},
        {P(1.9f), kMissing, o1}, {P(2.7f), kMissing, o2}, {P(1.0000001f), kMissing, o1}, {P(2.9999998f), kMissing, o2},
        {P(0), kMissing, kNone}, {P(3), P(1), kNone}, {P(-1), kMissing, kNone}, {P(-2), P(2), kNone}, {P(0.5f), kMissing, kNone},
        {P(-0.5f), kMissing, kNone}, {P(0.99999994f), P(1), kNone}, {P(3.0f), kMissing, kNone}, {kDenorm, kMissing, kNone},
        {kNegZero, kMissing, kNone}, {kQNaN, kMissing, kNone}, {kSNaN, kMissing, kNone}, {kNegQNaN, kMissing, kNone},
        {kNegSNaN, kMissing, kNone}, {kInf, kMissing, kNone}, {kNegInf, kMissing, kNone}, {P(1e10f), kMissing, kNone},
        {P(-1e10f), kMissing, kNone}, {P(3e9f), kMissing, kNone}, {P(-3e9f), kMissing, kNone}, {P(2147483648.0f), kMissing, kNone},
        {P(-2147483648.0f), kMissing, kNone}, {P(4294967296.0f), kMissing, kNone}, {P(4294967808.0f), kMissing, kNone},
    };
    return all;
}

}  // namespace testsupport
