// The tools' texts in the run's language, and the catalogue reader they use.
#include "tools/common/messages.h"
#include "tools/common/po_catalogue.h"
#include "tools/common/tool_main.h"
#include "tools/tests/in_language.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using toolcommon::Language;
using toolstest::InLanguage;

// The English guard sits in a block of its own, so it gives the language back before the Chinese
// one takes over; each guard restores what it found.
TEST(Messages, EnglishFillsInTheArgumentsAndChineseTakesTheCatalogue) {
    {
        InLanguage english(Language::English);
        EXPECT_EQ(toolcommon::say("%1 (see %2 --help)", "no command", "statfile"), "no command (see statfile --help)");
        // Arguments go in by their number and not by their place in the text, so the second one
        // comes out first; a number and a string both serve, and %% leaves one percent sign.
        EXPECT_EQ(toolcommon::say("no text of the catalogue: %2 before %1, 100%%", 7, std::string("b")),
                  "no text of the catalogue: b before 7, 100%");
    }
    InLanguage chinese(Language::Chinese);
    // Only the text with its markers is looked up. The arguments go in as they are, so a caller
    // passes words that are already in the run's language.
    EXPECT_EQ(toolcommon::say("%1 (see %2 --help)", "没有命令", "statfile"), "没有命令（见 statfile --help）");
    EXPECT_EQ(toolcommon::say("unknown language \"%1\": give --lang zh or --lang en", "fr"),
              "不认识的语言“fr”：请用 --lang zh 或 --lang en");
    // A text the catalogue lacks is said in English rather than not at all.
    EXPECT_EQ(toolcommon::say("no text of the catalogue: %1", 1), "no text of the catalogue: 1");
}

TEST(Messages, CountsTakeTheirEnglishForm) {
    InLanguage english(Language::English);
    // The count itself fills %1 and the further arguments start at %2. Only 1 takes the first
    // form; 0 takes the second, as 12 does.
    EXPECT_EQ(toolcommon::sayCount(1, "%1 file of %2", "%1 files of %2", "x"), "1 file of x");
    EXPECT_EQ(toolcommon::sayCount(0, "%1 file of %2", "%1 files of %2", "x"), "0 files of x");
    EXPECT_EQ(toolcommon::sayCount(12, "%1 file of %2", "%1 files of %2", "x"), "12 files of x");
}

TEST(Messages, LanguageNames) {
    const struct {
        const char* name;
        bool known;
        Language is;
    } cases[] = {
        {"zh", true, Language::Chinese},      {"zh_CN.UTF-8", true, Language::Chinese}, {"ZH-cn", true, Language::Chinese},
        {"zh_TW.Big5", true, Language::Chinese}, {"en", true, Language::English},     {"en_US.UTF-8", true, Language::English},
        {"C", true, Language::English},       {"C.UTF-8", true, Language::English},     {"POSIX", true, Language::English},
        {"fr", false, Language::English},     {"zhx", false, Language::English},        {"", false, Language::English},
        {"chinese", false, Language::English},
    };
    for (const auto& c : cases) {
        // Set anew for each name, so that Chinese from one row cannot pass for the answer of the
        // next.
        Language l = Language::English;
        EXPECT_EQ(toolcommon::languageNamed(c.name, l), c.known) << c.name;
        if (c.known) EXPECT_EQ(l, c.is) << c.name;
    }
}

TEST(Messages, LangOnTheCommandLineWinsAndABadOneIsAUsageError) {
    // chooseLanguage changes the language of the whole process; this guard puts it back for the
    // tests that run after.
    InLanguage keep(Language::English);
    // The calls go from English to Chinese, back to English and to Chinese again, so each has to
    // change the language to pass. Both spellings are taken, "--lang zh" and "--lang=en".
    toolcommon::chooseLanguage({"check", "--lang", "zh", "x"});
    EXPECT_EQ(toolcommon::language(), Language::Chinese);
    toolcommon::chooseLanguage({"--lang=en", "check"});
    EXPECT_EQ(toolcommon::language(), Language::English);
    // After "--" it is an operand, a file's name.
    toolcommon::chooseLanguage({"--lang=zh", "check", "--", "--lang=en"});
    EXPECT_EQ(toolcommon::language(), Language::Chinese);
    EXPECT_THROW(toolcommon::chooseLanguage({"--lang", "fr"}), toolcommon::UsageError);
    EXPECT_THROW(toolcommon::chooseLanguage({"check", "--lang"}), toolcommon::UsageError);
}

TEST(PoCatalogue, ReadsEntriesPluralsAndContinuedStrings) {
    const auto entries = toolcommon::readPoCatalogue(
        "# a comment\n"
        "msgid \"\"\nmsgstr \"Language: zh_CN\\n\"\n\n"
        "msgid \"a \\\"b\\\"\"\n\"\\n c\"\nmsgstr \"一\"\n\n"
        "#, fuzzy\nmsgid \"%1 day\"\nmsgid_plural \"%1 days\"\nmsgstr[0] \"%1 天\"\n");
    // Two and not three: the entry with the empty msgid is the catalogue's own header and is left
    // out. The one marked fuzzy is kept.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "a \"b\"\n c");
    EXPECT_EQ(entries[1].id, "%1 day");
    EXPECT_EQ(entries[1].plural, "%1 days");
    ASSERT_EQ(entries[1].translations.size(), 1u);
    EXPECT_EQ(entries[1].translations[0], "%1 天");
    EXPECT_EQ(entries[1].line, 10);
}

TEST(PoCatalogue, RefusesWhatItCannotRead) {
    for (const char* text : {
             "msgstr \"x\"\n",                      // no msgid before it
             "msgid \"a\"\n",                      // no msgstr
             "msgid \"a\nmsgstr \"b\"\n",          // an unclosed quote
             "msgid \"a\"\nmsgstr \"b\" \"c\"\n",  // a quote inside a string
             "\"a\"\n",                            // a string continuing nothing
             "msgid \"a\"\nmsgstr[0] \"b\"\n",     // msgstr[0] without a plural
             "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[1] \"c\"\n",
         })
        EXPECT_THROW(toolcommon::readPoCatalogue(text), std::runtime_error) << text;
}

}  // namespace
