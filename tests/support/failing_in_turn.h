// Fails the first of a run's allocations or calls, then the second, and so on,
// until a run no longer reaches the one chosen to fail.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// Runs attempt(n) for n = 1, 2, ...: attempt makes the nth allocation or call
// of what it runs fail, judges the outcome, and returns whether the nth was
// reached. A run that still reaches it after `most` attempts fails the test.
template <class Attempt>
void eachFailingInTurn(Attempt&& attempt, long most = 10000) {
    long n = 1;
    while (n < most && attempt(n)) ++n;
    EXPECT_LT(n, most) << "still reaching the one that fails after " << most << " runs";
}

}  // namespace testsupport
