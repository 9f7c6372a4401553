/*
 * Keeps files in a map and stands in for the platform calls the module makes, so a test can choose
 * exactly which step fails. File operations pass through next(), which numbers them and returns
 * the planned fault; allocations have a countdown of their own. The two plans are independent:
 * arming or clearing one leaves the other alone. All of this state is shared by the whole process
 * and has no lock, so set a plan up before the code under test runs and read the counts after it.
 */
#include "tests/support/fake_platform.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace testsupport {

namespace {

struct File {
    Bytes bytes;
    data::platform::LocalTime stamp;
};

// Keys compare byte for byte, so a path must be spelled exactly as putFile got it, letter case and
// separators included.
std::map<std::string, File>& files() {
    static std::map<std::string, File> all;
    return all;
}

// With failAt at -1 no fault is planned, because count starts at 0 and only grows.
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
    // Compared before count goes up, so index 0 is the first operation after failOperation.
    // Operations beyond the 64 places of seen are still counted and can still fail; only their
    // kind is not kept.
    const bool hit = s.count == s.failAt;
    if (s.count < static_cast<int>(s.seen.size())) s.seen[static_cast<std::size_t>(s.count)] = op;
    ++s.count;
    return hit ? s.fault : Fault::None;
}

long allocationCountdown = 0;  // 0: not armed
bool allocationReached = false;
long allocations = 0;

bool allocationFailsNow() {
    ++allocations;
    if (allocationCountdown == 0) return false;
    // After failAllocation(2) the first call lowers the countdown to 1 and passes; the second
    // lowers it to 0 and fails. Since 0 also means not armed, later allocations go through again.
    if (--allocationCountdown > 0) return false;
    allocationReached = true;
    return true;
}

}  // namespace

void failAllocation(long n) {
    allocationCountdown = n;
    allocationReached = false;
}

bool disarmAllocation() {
    allocationCountdown = 0;
    return allocationReached;
}

long allocationCount() { return allocations; }

void putFile(const std::string& path, const Bytes& bytes, const data::platform::LocalTime& stamp) {
    files()[path] = File{bytes, stamp};
}

void removeAllFiles() { files().clear(); }

void failOperation(int index, Fault fault, std::size_t shortBytes) {
    Schedule& s = schedule();
    s.failAt = index;
    s.fault = fault;
    s.shortBytes = shortBytes;
    // Restarts the numbering but leaves reads and the old entries of seen, so operationKind is
    // meaningful only for an index below operationCount().
    s.count = 0;
}

void clearFault() { failOperation(-1, Fault::None); }

int operationCount() { return schedule().count; }

Op operationKind(int index) { return schedule().seen.at(static_cast<std::size_t>(index)); }

int readCount() { return schedule().reads; }

}  // namespace testsupport

namespace data::platform {

using testsupport::Fault;
using testsupport::Op;

void* allocate(std::size_t size) noexcept {
    if (testsupport::allocationFailsNow()) return nullptr;
    // malloc(0) may return null, which a caller would take for a failed allocation.
    return std::malloc(size ? size : 1);
}

void deallocate(void* p) noexcept { std::free(p); }

bool lastWriteLocalTime(const char* path, LocalTime& out, std::uint64_t* size) {
    // Counted before the lookup, so a missing file uses up an operation number too.
    const Fault fault = testsupport::next(Op::StampLookup);
    auto found = testsupport::files().find(path);
    if (fault == Fault::NotFound || found == testsupport::files().end()) return false;
    out = found->second.stamp;
    if (size) *size = found->second.bytes.size();
    return true;
}

// As the real seams: the size is the hint where the file fits it, else it is
// asked for; the buffer is taken before the read and never more is read. The
// time of the open file is the file's stamp.
SharedBytes readWholeFile(const char* path, std::optional<std::uint64_t> sizeHint, SharedBytes spare,
                          LocalTime* written) {
    // Counts calls, even one with an empty path, which reaches no numbered operation.
    ++testsupport::schedule().reads;
    if (!*path) return SharedBytes();
    auto found = testsupport::files().find(path);
    if (testsupport::next(Op::Open) == Fault::Fails || found == testsupport::files().end()) return SharedBytes();
    if (written) *written = found->second.stamp;
    const testsupport::Bytes& content = found->second.bytes;
    std::uint64_t size = 0;
    // For a 40-byte file, a hint of 100 gives a 100-byte buffer, later shrunk to 40, and Read is
    // operation 1. A hint of 10 is too small, so Size becomes operation 1 and Read operation 2.
    if (sizeHint && *sizeHint >= content.size()) {
        size = *sizeHint;
    } else {
        if (testsupport::next(Op::Size) == Fault::Fails) return SharedBytes();
        size = content.size();
    }
    if (size == 0) return SharedBytes();
    SharedBytes bytes = SharedBytes::reuseOrAllocate(std::move(spare), static_cast<std::size_t>(size));
    if (bytes.empty()) return bytes;
    const Fault read = testsupport::next(Op::Read);
    if (read == Fault::ReadError) return SharedBytes();
    std::size_t arrived = read == Fault::ShortRead ? testsupport::schedule().shortBytes : content.size();
    // shortBytes is the test's choice and may exceed the content or the buffer; both limits keep
    // the copy inside them.
    if (arrived > content.size()) arrived = content.size();
    if (arrived > bytes.size()) arrived = bytes.size();
    if (arrived) std::memcpy(bytes.writableData(), content.data(), arrived);
    bytes.shrinkTo(arrived);
    return bytes;
}

std::optional<Text> executablePath() { return Text::copyOf(testsupport::kExecutablePath); }

bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::uint32_t currentThreadId() { return 1; }

std::size_t textLength(const char* text) { return std::strlen(text); }

}  // namespace data::platform
