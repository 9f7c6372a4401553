// The whole-file read both sides of the seam share, around their own calls.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace data::platform {

// Reads an open file whole. size is the size a lookup found just before the
// open; read(at, count) reads at most count bytes into at and gives how many
// came, 0 at the end of the file, or a negative number on an error;
// sizeNow() gives the open file's own size, or a negative number.
//
// One byte more than size is asked for, so that a file of that size comes
// whole with one read, and a short count tells its end: the system gives a
// file's bytes as asked, fewer only at its end. Where the byte comes, the file was
// replaced or grew after the lookup, and the open file's own size is taken:
// what is read is then one whole file, never another file cut at the first
// one's size. A file that reports less than it gives (a device, a pipe) or
// keeps growing past a few such turns yields nothing, so memory stays bounded
// by the sizes the system reports. The first buffer is spare, where it serves.
template <class Read, class SizeNow>
SharedBytes readSized(std::uint64_t size, Read&& read, SizeNow&& sizeNow, SharedBytes spare = SharedBytes()) {
    constexpr int kTurns = 4;
    SharedBytes bytes;
    std::size_t got = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
        if (size == 0 || size >= kMaxFileBytes) return SharedBytes();
        const std::size_t capacity = static_cast<std::size_t>(size) + 1;
        SharedBytes larger = turn == 0 ? SharedBytes::reuseOrAllocate(std::move(spare), capacity)
                                       : SharedBytes::allocate(capacity);
        if (larger.empty()) return larger;
        if (got) std::memcpy(larger.writableData(), bytes.data(), got);
        bytes = std::move(larger);
        const std::int64_t n = read(bytes.writableData() + got, bytes.size() - got);
        if (n < 0) return SharedBytes();
        got += static_cast<std::size_t>(n);
        if (got <= size) {
            bytes.shrinkTo(got);
            return bytes;
        }
        const std::int64_t now = sizeNow();
        if (now < 0 || static_cast<std::uint64_t>(now) < got) return SharedBytes();
        size = static_cast<std::uint64_t>(now);
    }
    return SharedBytes();
}

}  // namespace data::platform
