/*
 * Keeps files in a map in memory and answers the platform's file functions from it. Each step of a
 * lookup or read goes through next(), which records its kind and tells whether the planned fault
 * strikes there. The plan and the counters share one static schedule: a test puts its files, sets
 * a fault with failOperation, makes its call and reads the counts back. Nothing here is locked, so
 * one thread at a time may use it.
 */
#include "fake_platform.h"

#include <array>
#include <map>
#include <new>

namespace fakeseam {

namespace {

struct File {
    data::platform::Bytes bytes;
    data::platform::LocalTime stamp;
};

std::map<std::string, File>& files() {
    static std::map<std::string, File> all;
    return all;
}

struct Schedule {
    int failAt = -1;
    Fault fault = Fault::None;
    std::size_t shortBytes = 0;
    // Fixed, so that the fake itself allocates nothing while allocations are failed.
    std::array<Op, 64> seen{};
    int count = 0;
    int reads = 0;
};

Schedule& schedule() {
    static Schedule s;
    return s;
}

// Records the operation; the fault planned for it, if any.
Fault next(Op op) {
    Schedule& s = schedule();
    // Compared before the increment, so indices start at 0 and a failAt of -1 matches nothing.
    // Past 64 operations the count goes on but the kinds are dropped.
    const bool hit = s.count == s.failAt;
    if (s.count < static_cast<int>(s.seen.size())) s.seen[static_cast<std::size_t>(s.count)] = op;
    ++s.count;
    return hit ? s.fault : Fault::None;
}

}  // namespace

void putFile(const std::string& path, const data::platform::Bytes& bytes, const data::platform::LocalTime& stamp) {
    files()[path] = File{bytes, stamp};
}

void removeAllFiles() { files().clear(); }

void failOperation(int index, Fault fault, std::size_t shortBytes) {
    Schedule& s = schedule();
    s.failAt = index;
    s.fault = fault;
    s.shortBytes = shortBytes;
    // reads is left running, so tests compare readCount() before and after a call.
    s.count = 0;
}

void clearFault() { failOperation(-1, Fault::None); }

int operationCount() { return schedule().count; }

Op operationKind(int index) { return schedule().seen.at(static_cast<std::size_t>(index)); }

int readCount() { return schedule().reads; }

}  // namespace fakeseam

namespace data::platform {

using fakeseam::Fault;
using fakeseam::Op;

bool lastWriteLocalTime(const std::string& path, LocalTime& out, std::uint64_t* size) {
    const Fault fault = fakeseam::next(Op::StampLookup);
    auto found = fakeseam::files().find(path);
    if (fault == Fault::NotFound || found == fakeseam::files().end()) return false;
    out = found->second.stamp;
    if (size) *size = found->second.bytes.size();
    return true;
}

Bytes readWholeFile(const std::string& path, std::uint64_t) {
    ++fakeseam::schedule().reads;
    if (path.empty()) return Bytes();
    auto found = fakeseam::files().find(path);
    // next() comes first in the condition, so opening a missing path still counts as an operation.
    if (fakeseam::next(Op::Open) == Fault::Fails || found == fakeseam::files().end()) return Bytes();
    const Bytes& content = found->second.bytes;
    if (fakeseam::next(Op::Size) == Fault::Fails || content.empty()) return Bytes();
    const Fault read = fakeseam::next(Op::Read);
    if (read == Fault::ReadError) return Bytes();
    std::size_t arrived = read == Fault::ShortRead ? fakeseam::schedule().shortBytes : content.size();
    if (arrived > content.size()) arrived = content.size();
    // Like the real seams: the buffer is taken before the read, and a failed allocation reads as nothing.
    try {
        // Taken at full size even for a short read, so assign() fits in it and allocates nothing
        // more.
        Bytes bytes(content.size());
        bytes.assign(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(arrived));
        return bytes;
    } catch (const std::bad_alloc&) {
        return Bytes();
    }
}

std::string executablePath() { return fakeseam::kExecutablePath; }

std::uint32_t currentThreadId() { return 1; }

}  // namespace data::platform
