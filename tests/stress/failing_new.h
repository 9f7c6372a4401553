// A global operator new that fails one chosen allocation, for walking a call
// through every allocation it makes.
#pragma once

namespace failingnew {

// Makes the nth allocation from now (1-based) throw std::bad_alloc, or return
// null for the nothrow forms; the others go through.
void failNth(long n);
// Stops counting; whether the chosen allocation was reached.
bool disarm();

}  // namespace failingnew
