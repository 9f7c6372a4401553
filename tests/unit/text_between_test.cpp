/*
 * Checks the text search functions and the store that keeps one result per thread. Fixed tables
 * pin exact results for both the functions under test and their reference forms in testsupport,
 * and seeded random texts then compare the two with each other. Results of textBetween, whether a
 * host pointer or a BetweenMarkers, are first turned by formOf into a Between, a form plus a text,
 * so that sameResult can compare them all in one way.
 */
#include "plugin/text_result_store.h"
#include "tests/support/text_export_cases.h"
#include "tests/support/literal_text.h"
#include "textutil/text_between.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace {

using data::findText;
using data::kEmptyText;
using data::midSpan;
using data::textBetween;
using Form = testsupport::Between::Form;

// What a returned text pointer stands for, in the reference's terms.
testsupport::Between formOf(const char* text) {
    // Compared by address, so an empty text held anywhere else falls through and counts as Text
    // with "". Both pointer tests must come before the last return, which builds a string and may
    // not be given null.
    if (text == kEmptyText) return {Form::ConstantEmpty, ""};
    if (text == nullptr) return {Form::Null, ""};
    return {Form::Text, text};
}

// What the operation found, in the same terms.
testsupport::Between formOf(const data::BetweenMarkers& found) {
    switch (found.kind) {
        case data::BetweenMarkers::NoBeginMarker: return {Form::ConstantEmpty, ""};
        case data::BetweenMarkers::Nothing: return {Form::Null, ""};
        case data::BetweenMarkers::Part: break;
    }
    return {Form::Text, std::string(found.part)};
}

::testing::AssertionResult sameResult(const testsupport::Between& actual, const testsupport::Between& expected) {
    // The form has to match as well as the text: ConstantEmpty and Null both carry "", and so
    // would a found part of no length.
    if (actual.form == expected.form && actual.text == expected.text) return ::testing::AssertionSuccess();
    auto describe = [](const testsupport::Between& b) {
        return b.form == Form::ConstantEmpty ? std::string("constant empty")
               : b.form == Form::Null        ? std::string("null")
                                             : "\"" + b.text + "\"";
    };
    return ::testing::AssertionFailure() << "got " << describe(actual) << ", expected " << describe(expected);
}

const testsupport::Between kConstantEmpty{Form::ConstantEmpty, ""};
const testsupport::Between kNull{Form::Null, ""};
testsupport::Between text(const char* t) { return {Form::Text, t}; }

// A case's text is read only when its form is Text, so it may be null for the other two forms but
// not for that one.
testsupport::Between expectedOf(const testsupport::TextExportCase& c) {
    switch (c.form) {
        case testsupport::TextForm::ConstantEmpty: return kConstantEmpty;
        case testsupport::TextForm::Null: return kNull;
        case testsupport::TextForm::Text: break;
    }
    return text(c.text);
}

TEST(TextBetween, ExportCases) {
    auto orEmpty = [](const char* t) { return t ? t : ""; };
    for (const testsupport::TextExportCase& c : testsupport::kTextExportCases) {
        SCOPED_TRACE(::testing::Message() << '"' << orEmpty(c.source) << "\" \"" << orEmpty(c.beginMarker) << "\" \""
                                          << orEmpty(c.endMarker) << '"');
        const testsupport::Between expected = expectedOf(c);
        // The export gets the case's pointers as they are, nulls included.
        EXPECT_TRUE(sameResult(formOf(data::textBetweenForHost(c.source, c.beginMarker, c.endMarker)), expected));
        // The operation behind the export, with null texts as empty ones, and the literal rules.
        EXPECT_TRUE(
            sameResult(formOf(textBetween(orEmpty(c.source), orEmpty(c.beginMarker), orEmpty(c.endMarker))), expected));
        // The reference is held to the same table, so the random comparison further down measures
        // against rules that agree with the worked cases.
        const testsupport::Between rules = testsupport::textBetween(orEmpty(c.source), orEmpty(c.beginMarker), orEmpty(c.endMarker));
        EXPECT_TRUE(rules.form == expected.form && rules.text == expected.text) << "the literal rules";
    }
}

TEST(FindText, Cases) {
    const struct {
        const char* text;
        const char* pattern;
        // Empty means that no start is given. A start of 1 or less searches from the first byte.
        std::optional<std::int64_t> start;
        // A byte position counted from 1 over the whole text, not from the start, or -1 for no
        // match: "abc" sought in "abcabc" from 2 is found at 4.
        std::int64_t expected;
    } cases[] = {
        {"\xB0\x41\x42", "a", {}, -1},  // 41 is a second byte
        {"\xB0\x41\x42", "b", {}, 3},
        {"\xB0\x41", "\xB0\x61", {}, 1},       // second bytes fold too
        {"\xA3\xC1", "\xA3\xE1", {}, -1},      // full-width capital and small letters differ
        {"ab\xB0", "x", {}, -1},               // the search stops at a lone lead byte
        {"ab\xB0", "\xB0", {}, 3},
        {"\xB0\x5C\x5C", "\\", {}, 3},
        {"x\xB0\x41", "x\xB0", {}, 1},         // a match may end inside a character
        {"\xB0\x41\x41", "a", 2, 2},           // characters are counted from the start position
        {"\xB0\x41\x41", "a", 1, 3},
        {"abcabc", "abc", 2, 4},
        {"abcabc", "abc", 4, 4},
        {"abcabc", "abc", 5, -1},
        {"abcabc", "abc", 1, 1},
        {"abcabc", "abc", 0, 1},
        {"abcabc", "abc", -5, 1},
        {"abcabc", "abc", INT64_MIN, 1},
        {"abcabc", "abc", INT64_MAX, -1},
        {"abc", "", {}, 1},
        {"abc", "", 2, 1},  // 1, not the start position
        {"abc", "", 3, 1},
        {"abc", "", 4, -1},
        {"", "", {}, -1},
        {"", "a", {}, -1},
        {"ab", "abc", {}, -1},
        {"ZzZ", "zZz", {}, 1},
        {"@[\\]^_", "`{|}~\x7F", {}, -1},  // only the capitals A to Z fold
        {"`{|}~", "@[\\]^", {}, -1},
        {"\xC1", "\xE1", {}, -1},  // nor do bytes above 0x7F
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" \"" << c.pattern << '"');
        EXPECT_EQ(findText(c.text, c.pattern, c.start), c.expected);
        EXPECT_EQ(testsupport::findText(c.text, c.pattern, c.start), c.expected);
    }
}

TEST(MidSpan, Cases) {
    const struct {
        const char* text;
        std::int64_t start, count;
        // The count is cut to what the text holds, so start 6 and count 5 in "abcdef" give "f".
        // Nothing comes back for a start below 1 or past the end, or a count below 1. Positions
        // are bytes, so a part may begin inside a two-byte character.
        std::optional<std::string> expected;
    } cases[] = {
        {"abcdef", 2, 3, "bcd"}, {"abcdef", 1, 6, "abcdef"}, {"abcdef", 6, 5, "f"}, {"abcdef", 1, 100, "abcdef"},
        {"abcdef", 3, INT64_MAX, "cdef"}, {"abcdef", 0, 3, std::nullopt}, {"abcdef", -1, 3, std::nullopt},
        {"abcdef", 7, 1, std::nullopt}, {"abcdef", 2, 0, std::nullopt}, {"abcdef", 2, -1, std::nullopt},
{"", 1, 1, std::nullopt}, {"\xB0\x41", 2, 1, "\x41"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << ' ' << c.start << ' ' << c.count);
        const std::string_view part = midSpan(c.text, c.start, c.count);
        if (c.expected) {
            EXPECT_EQ(std::string(part), *c.expected);
        } else {
            // midSpan shows "nothing" as an empty part, while midText returns no value at all.
            EXPECT_TRUE(part.empty());
        }
        EXPECT_EQ(testsupport::midText(c.text, c.start, c.count), c.expected);
    }
}

// Texts made mostly of the bytes the rules treat specially: capitals and their
// small forms, bytes next to the folded range, lead bytes and 0x5C.
class RandomText {
public:
    explicit RandomText(unsigned seed) : random_(seed) {}

    // The length runs from 0 to maxLength inclusive, so empty texts turn up too.
    std::string bytes(std::size_t maxLength) {
        static const unsigned char alphabet[] = {'a', 'A', 'b', 'B', 'z', 'Z', ';', '=', '@', '`', '[', '{',
                                                 0x5C, 0x7F, 0x80, 0xB0, 0xA3, 0xC1, 0xE1, 0xFF, 0x01};
        std::string s(pick(maxLength + 1), ' ');
        for (char& c : s) c = static_cast<char>(alphabet[pick(sizeof alphabet)]);
        return s;
    }

    // A piece of text with its letters' case changed at random, or random bytes.
    std::string patternFor(const std::string& text) {
        // The empty test comes first because pick(0) below would divide by zero.
        if (text.empty() || pick(2) == 0) return bytes(4);
        const std::size_t at = pick(text.size());
        // The piece has 0 to 5 bytes, fewer near the end of the text, and may start or stop in the
        // middle of a two-byte character.
        std::string p = text.substr(at, pick(6));
        for (char& c : p) {
            const unsigned char u = static_cast<unsigned char>(c);
            // Flipping 0x20 switches the case, 0x41 to 0x61 and back. The letter test keeps out
            // neighbours such as '@', which would become '`', a byte that does not fold to it.
            if (pick(2) && ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))) c = static_cast<char>(u ^ 0x20);
        }
        return p;
    }

    // Gives 0 to n - 1; n must not be 0. A plain remainder, unlike the standard distributions,
    // gives the same cases for a seed with every library.
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

private:
    // Each draw advances this state, so adding or reordering draws changes all the cases that
    // follow.
    std::mt19937 random_;
};

TEST(FindText, MatchesTheLiteralRules) {
    RandomText random(12345);
    for (int i = 0; i < 200000; ++i) {
        const std::string t = random.bytes(24);
        const std::string p = random.patternFor(t);
        std::optional<std::int64_t> start;
        // Two times in three a start is given, from -2 to the text's size + 3, which reaches past
        // both ends.
        if (random.pick(3)) start = static_cast<std::int64_t>(random.pick(t.size() + 6)) - 2;
        const std::int64_t expected = testsupport::findText(t, p, start);
        if (findText(t, p, start) != expected) {
            // Reached only on a mismatch, and ends the test there. The -99 printed for no start
            // lies outside the range drawn above.
            ASSERT_EQ(findText(t, p, start), expected) << "iteration " << i << ", start " << start.value_or(-99);
        }
    }
}

TEST(TextBetween, MatchesTheLiteralRules) {
    RandomText random(54321);
    for (int i = 0; i < 200000; ++i) {
        const std::string source = random.bytes(24);
        const std::string begin = random.patternFor(source);
        // Drawn independently of the begin marker, so it may lie before it, overlap it or equal
        // it.
        const std::string end = random.patternFor(source);
        ASSERT_TRUE(sameResult(formOf(textBetween(source, begin, end)), testsupport::textBetween(source, begin, end)))
            << "iteration " << i;
    }
}

TEST(TextResultStore, KeepsEachThreadsLastResultUntilThatThreadCallsAgain) {
    // Thread ids are plain arguments, so this one thread plays four.
    data::TextResultStore store;
    const char* one = store.keep(1, "one");
    const char* two = store.keep(2, "two");
    // Read before thread 1 keeps another text, which ends the life of this one.
    EXPECT_STREQ(one, "one");
    const char* three = store.keep(1, "three");  // takes the place of "one" only
    EXPECT_STREQ(two, "two");
    EXPECT_STREQ(three, "three");
    // A result that outgrows the thread's buffer moves to a larger one.
    const std::string longer(300, 'x');
    // One side is a std::string, so this compares characters, not addresses.
    EXPECT_EQ(store.keep(1, longer), longer);
    EXPECT_STREQ(two, "two");
    // An empty result must still come back as a real pointer, since null would fail here.
    EXPECT_STREQ(store.keep(1, ""), "");
    store.keep(3, "four");
    store.forgetThread(3);
    // A thread that comes later takes the buffer given up, and finds it empty of the old result.
    EXPECT_STREQ(store.keep(4, "five"), "five");
    // Thread 2 has not called again, so its pointer must have outlived the other threads' growth,
    // release and reuse of buffers. It is last read here, before releaseAll.
    EXPECT_STREQ(two, "two");
    store.releaseAll();
}

}  // namespace
