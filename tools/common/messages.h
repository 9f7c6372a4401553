// The texts the tools show a person, in English or in Chinese.
//
// An English text is its own key: the Chinese catalogue (po/zh_CN/*.po, in
// gettext's form, for translators' tools) gives its Chinese form. In a text
// %1..%9 stand for its arguments, so that a language may put them in the
// order it needs; "%%" is a percent sign. A text with no Chinese form is
// said in English.
//
// Every literal given to say, sayCount or toSay must have its Chinese form:
// a test reads them from the tools' sources and holds them against the
// catalogue.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace toolcommon {

enum class Language { English, Chinese };

// The language of this run: chosen by chooseLanguage, English before.
Language language();
void useLanguage(Language l);

// The language the environment asks for: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty ("zh..." is Chinese, anything else
// English); where none is, on Windows the user interface's language.
Language languageOfEnvironment();

// "zh", "zh_CN", "zh-CN.UTF-8" and the like are Chinese; "en", "C", "POSIX"
// and "en_US..." English; false for a name it does not know.
bool languageNamed(const std::string& name, Language& out);

// Sets the run's language from --lang among the arguments (before any "--"),
// else from the environment. Throws UsageError for a --lang it does not know.
void chooseLanguage(const std::vector<std::string>& args);

// Marks a text shown later through say (a table's help): the catalogue
// holds it like any other.
constexpr const char* toSay(const char* english) { return english; }

// The text in the run's language with %1..%9 put in.
std::string sayWith(const char* english, const std::vector<std::string>& args);
// The same for a count: "%1 day" / "%1 days" in English, one form in
// Chinese; %1 is n, %2.. the other arguments.
std::string sayCountWith(std::uint64_t n, const char* one, const char* many, const std::vector<std::string>& args);

namespace detail {
inline std::string argText(const std::string& s) { return s; }
inline std::string argText(const char* s) { return s; }
template <class N, class = std::enable_if_t<std::is_integral<N>::value && !std::is_same<N, bool>::value>>
std::string argText(N n) {
    return std::to_string(n);
}
}  // namespace detail

template <class... A>
std::string say(const char* english, const A&... args) {
    return sayWith(english, {detail::argText(args)...});
}

template <class... A>
std::string sayCount(std::uint64_t n, const char* one, const char* many, const A&... args) {
    return sayCountWith(n, one, many, {detail::argText(args)...});
}

}  // namespace toolcommon
