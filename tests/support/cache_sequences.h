// Sequences of file changes and calls that show the statistics cache from
// outside, shared by the native unit test (real files in a scratch tree) and
// the Wine test (real files and file times through the real DLL). A call uses
// the cached bytes exactly when the path and the file's last-write time, to
// the whole second in local time, match those of the cached file.
//
// Files are named by instrument code; a content is a number, and the same
// number always gives the same bytes. A call is a BIGORDER (or ORDER) call
// over bars on the content's days, and expects the values of one content, or
// a refusal.
#pragma once

#include <vector>

namespace testsupport {

// Contents that are no usable file.
constexpr int kShortFile = -1;  // 33 bytes: one record cut by a byte
constexpr int kEmptyFile = -2;
// What a call expects when refused.
constexpr int kRefused = 0;

struct CacheStep {
    enum Kind { Write, Touch, Remove, Call, Release } kind;
    const char* code = "600000";
    // Write: the content written; Call: the content whose values the call gives, or kRefused.
    int content = 0;
    // Write and Touch: the last-write time, in tenths of a second after the sequence's base time.
    int tenths = 0;
    // Call: the index flag, ORDER instead of BIGORDER, a period type other than the daily one.
    bool index = false;
    bool order = false;
    int period = 8;
};

inline CacheStep write(const char* code, int content, int tenths) {
    return {CacheStep::Write, code, content, tenths};
}
inline CacheStep touch(const char* code, int tenths) { return {CacheStep::Touch, code, 0, tenths}; }
inline CacheStep remove(const char* code) { return {CacheStep::Remove, code}; }
inline CacheStep call(const char* code, int expected) { return {CacheStep::Call, code, expected}; }
inline CacheStep callIndex(const char* code, int expected) {
    return {CacheStep::Call, code, expected, 0, true};
}
inline CacheStep callOrder(const char* code, int expected) {
    return {CacheStep::Call, code, expected, 0, false, true};
}
inline CacheStep callPeriod(const char* code, int period) {
    return {CacheStep::Call, code, kRefused, 0, false, false, period};
}
// Empties the cache, as the unload routine does (the unit test only).
inline CacheStep release() { return {CacheStep::Release}; }

struct CacheSequence {
    const char* name;
    std::vector<CacheStep> steps;
    bool needsRelease = false;  // uses release(): the Wine test cannot run it
};

inline const std::vector<CacheSequence>& cacheSequences() {
    static const std::vector<CacheSequence> all = {
        {"a rewrite with new content and a new time is seen",
         {write("600000", 1, 1), call("600000", 1), call("600000", 1), write("600000", 2, 11), call("600000", 2),
          write("600000", 3, 51), call("600000", 3)}},
        {"a rewrite within the same second is not seen",
         {write("600000", 1, 1), call("600000", 1), write("600000", 2, 1), call("600000", 1),
          touch("600000", 9), call("600000", 1), touch("600000", 11), call("600000", 2)}},
        {"the stamp is cut to the second, not rounded",
         {write("600000", 1, 9), call("600000", 1), write("600000", 2, 11), call("600000", 2)}},
        {"a new time with the same content leaves the cached stamp as it was",
         {write("600000", 1, 1), call("600000", 1), touch("600000", 36001), call("600000", 1),
          // the cache still holds the first time: new content under it is taken for the cached file ...
          write("600000", 2, 1), call("600000", 1),
          // ... and under the new time it is not
          touch("600000", 36001), call("600000", 2)}},
        {"a file deleted after it was cached is refused and stays cached",
         {write("600000", 1, 1), call("600000", 1), remove("600000"), call("600000", kRefused),
          call("600000", kRefused), write("600000", 2, 1), call("600000", 1)}},
        {"calls alternating between two instruments miss every time",
         {write("600000", 1, 1), write("600001", 2, 1), call("600000", 1), call("600001", 2), call("600000", 1),
          call("600001", 2), call("600000", 1), call("600001", 2),
          // 600001 is cached, so 600000 is read from disk even within the same second ...
          write("600000", 3, 1), call("600000", 3),
          // ... and once 600000 is cached, the same rewrite goes unseen
          write("600000", 4, 1), call("600000", 3), write("600001", 5, 1), call("600001", 5)}},
        {"the same bytes under another path leave the cache as it was",
         {write("600000", 1, 1), call("600000", 1), write("600001", 1, 36001), call("600001", 1),
          // still 600000's path and stamp: its rewrite within the second is not seen
          write("600000", 2, 1), call("600000", 1), write("600001", 3, 36001), call("600001", 3)}},
        {"the two Shanghai index codes share one cached file",
         {write("000001", 1, 1), callIndex("000001", 1), write("000001", 2, 1), callIndex("1A0001", 1),
          touch("000001", 36001), callIndex("1A0001", 2), callIndex("000001", 2)}},
        {"refused requests leave the cache as it was",
         {write("600000", 1, 1), write("600001", kShortFile, 36001), write("600002", kEmptyFile, 36001),
          call("600000", 1), call("600001", kRefused), call("600002", kRefused), call("600003", kRefused),
          call("200000", kRefused), callPeriod("600000", 2), callPeriod("600001", 2), write("600000", 2, 1),
          call("600000", 1)}},
        {"ORDER and BIGORDER share the cache",
         {write("600000", 1, 1), callOrder("600000", 1), write("600000", 2, 1), call("600000", 1),
          callOrder("600000", 1)}},
        {"a release empties the cache",
         {write("600000", 1, 1), call("600000", 1), write("600000", 2, 1), release(), call("600000", 2), release(),
          release(), call("600000", 2)},
         true},
    };
    return all;
}

}  // namespace testsupport
