// The tests' one way to read what a failing call says: the message of the
// error of type E that f throws, or "no error" when it throws none.
#pragma once

#include <stdexcept>
#include <string>

namespace testsupport {

template <class E = std::runtime_error, class F>
std::string errorText(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace testsupport
