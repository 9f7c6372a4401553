/*
 * Packs the screen's targets, rows and errors into byte strings and unpacks them again on the
 * other side of a pipe. A stream is a run of frames, each a kind byte, a 4-byte length and a body
 * that starts with the target's number. The append functions build frames, and takeFrames cuts
 * whole ones off a growing buffer and files them by target in a ScreenResults. Writers and readers
 * name the same fields in the same order, so a change to one side needs the same change in the
 * other.
 */
#include "tools/datahost/screen_wire.h"

#include "tools/common/messages.h"

#include <cstring>
#include <stdexcept>

namespace datahost {

namespace {

enum Frame : char { kRows = 'R', kError = 'E' };

void put(std::string& out, std::uint64_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>(v >> (8 * k) & 0xFF);
}

void putText(std::string& out, const std::string& s) {
    put(out, s.size(), 4);
    out += s;
}

// Reads from a complete frame; throws when the bytes end early.
class Reader {
public:
    Reader(const std::string& s, std::size_t at, std::size_t end) : s_(s), at_(at), end_(end) {}
    std::uint64_t number(int bytes) {
        need(static_cast<std::size_t>(bytes));
        std::uint64_t v = 0;
        // Goes from the highest byte down, as the lowest was written first: bytes 34 12 give 0x12,
        // then 0x1234.
        for (int k = bytes; k-- > 0;) v = v << 8 | static_cast<unsigned char>(s_[at_ + k]);
        at_ += static_cast<std::size_t>(bytes);
        return v;
    }
    std::string text() {
        const std::size_t n = static_cast<std::size_t>(number(4));
        need(n);
        std::string out = s_.substr(at_, n);
        at_ += n;
        return out;
    }
    bool done() const { return at_ == end_; }

private:
    void need(std::size_t n) const {
        // at_ never passes end_, so the subtraction cannot wrap, as at_ + n could for a huge
        // length.
        if (end_ - at_ < n) throw std::runtime_error(toolcommon::toSay("a screen worker's message is cut short"));
    }
    const std::string& s_;
    std::size_t at_, end_;
};

void putRow(std::string& out, const ScreenRow& r) {
    for (const std::string* s : {&r.code, &r.market, &r.date, &r.value, &r.reason}) putText(out, *s);
    std::uint32_t bits = 0;
    if (r.number) std::memcpy(&bits, &*r.number, sizeof bits);
    // One bit for each optional part: a number and a file fault without a last day give 1 | 4 = 5.
    // The number and the day are written even when absent, as 0, so getRow reads the same 13 bytes
    // after the texts whatever the flags say.
    put(out, (r.number ? 1 : 0) | (r.lastDay ? 2 : 0) | (r.fileFault ? 4 : 0), 1);
    put(out, bits, 4);
    put(out, static_cast<std::uint64_t>(r.lastDay.value_or(0)), 8);
}

ScreenRow getRow(Reader& in) {
    ScreenRow r;
    for (std::string* s : {&r.code, &r.market, &r.date, &r.value, &r.reason}) *s = in.text();
    const auto flags = in.number(1);
    const auto bits = static_cast<std::uint32_t>(in.number(4));
    const auto day = static_cast<std::int64_t>(in.number(8));
    if (flags & 1) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        r.number = f;
    }
    if (flags & 2) r.lastDay = day;
    r.fileFault = (flags & 4) != 0;
    return r;
}

}  // namespace

std::string encodeTargets(const std::vector<ScreenTarget>& targets) {
    std::string out;
    for (const ScreenTarget& t : targets) {
        for (const std::string* s : {&t.code, &t.directory, &t.market, &t.path, &t.below, &t.unreachable}) putText(out, *s);
        put(out, t.index ? 1 : 0, 1);
    }
    return out;
}

std::vector<ScreenTarget> decodeTargets(const std::string& bytes) {
    std::vector<ScreenTarget> targets;
    Reader in(bytes, 0, bytes.size());
    while (!in.done()) {
        ScreenTarget t;
        for (std::string* s : {&t.code, &t.directory, &t.market, &t.path, &t.below, &t.unreachable}) *s = in.text();
        t.index = in.number(1) != 0;
        targets.push_back(t);
    }
    return targets;
}

void appendTargetRows(std::string& out, std::size_t target, const std::vector<ScreenRow>& rows) {
    std::string body;
    put(body, target, 4);
    put(body, rows.size(), 4);
    for (const ScreenRow& r : rows) putRow(body, r);
    out += kRows;
    putText(out, body);
}

void appendError(std::string& out, std::size_t target, const std::string& message) {
    std::string body;
    put(body, target, 4);
    // The message carries no length of its own: it is the rest of the body, the frame's length
    // less the 4 bytes of the target.
    body += message;
    out += kError;
    putText(out, body);
}

void ScreenResults::failAt(std::size_t target, const std::string& message) {
    // Errors may come in any order; the lowest target's stays, and a second one for the same
    // target changes nothing.
    if (errorAt && *errorAt <= target) return;
    errorAt = target;
    error = message;
}

void takeFrames(std::string& buffer, ScreenResults& results) {
    auto bad = [] { return std::runtime_error(toolcommon::toSay("a screen worker's message is not one it writes")); };
    std::size_t at = 0;
    while (buffer.size() - at >= 5) {
        Reader head(buffer, at + 1, buffer.size());
        const std::size_t length = static_cast<std::size_t>(head.number(4));
        if (buffer.size() - at - 5 < length) break;
        const std::size_t start = at + 5, end = start + length;
        Reader in(buffer, start, end);
        // Also throws when the body is shorter than 4 bytes, so length - 4 below cannot wrap.
        const std::size_t target = static_cast<std::size_t>(in.number(4));
        if (target >= results.rows.size()) throw bad();
        if (buffer[at] == kError) {
            results.failAt(target, buffer.substr(start + 4, length - 4));
        } else if (buffer[at] == kRows) {
            if (results.done[target]) throw bad();
            for (std::uint64_t n = in.number(4); n > 0; --n) results.rows[target].push_back(getRow(in));
            if (!in.done()) throw bad();
            results.done[target] = true;
            ++results.doneCount;
        } else {
            throw bad();
        }
        at = end;
    }
    // Drops the frames taken in one go; the part frame left moves to the front, where the next
    // call starts.
    buffer.erase(0, at);
}

}  // namespace datahost
