#include "tools/common/messages.h"

#include "tools/common/po_catalogue.h"
#include "tools/common/tool_main.h"
#include "tools/system/ui_language.h"

#include <cstdlib>
#include <unordered_map>

// The Chinese catalogue's text, made at build time from po/zh_CN/*.po.
extern const char kChineseCatalogue[];

namespace toolcommon {
namespace {

Language current = Language::English;

struct Chinese {
    std::unordered_map<std::string, std::string> one;   // by the English text
    std::unordered_map<std::string, std::string> many;  // by a count's "one" form
};

// Read once, on the first text said in Chinese. A catalogue the build let
// through is sound (its test reads it); were it not, English is said.
const Chinese& chinese() {
    static const Chinese table = [] {
        Chinese t;
        try {
            for (const PoEntry& e : readPoCatalogue(kChineseCatalogue)) {
                if (e.translations.empty() || e.translations[0].empty()) continue;
                (e.plural.empty() ? t.one : t.many)[e.id] = e.translations[0];
            }
        } catch (const std::runtime_error&) {
            t = Chinese();
        }
        return t;
    }();
    return table;
}

std::string filledIn(const std::string& text, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size()) {
            const char d = text[i + 1];
            if (d == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (d >= '1' && d <= '9') {
                const std::size_t n = static_cast<std::size_t>(d - '1');
                if (n < args.size()) out += args[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

const char* environmentValue(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

}  // namespace

Language language() { return current; }
void useLanguage(Language l) { current = l; }

bool languageNamed(const std::string& name, Language& out) {
    std::string lower;
    for (char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const auto starts = [&](const char* lang) {
        const std::string l(lang);
        return lower.compare(0, l.size(), l) == 0 &&
               (lower.size() == l.size() || lower[l.size()] == '_' || lower[l.size()] == '-' || lower[l.size()] == '.');
    };
    if (starts("zh")) {
        out = Language::Chinese;
        return true;
    }
    if (starts("en") || starts("c") || lower == "posix") {
        out = Language::English;
        return true;
    }
    return false;
}

Language languageOfEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = environmentValue(name)) {
            Language l = Language::English;
            languageNamed(v, l);
            return l;
        }
    }
    return toolsystem::userInterfaceIsChinese() ? Language::Chinese : Language::English;
}

void chooseLanguage(const std::vector<std::string>& args) {
    useLanguage(languageOfEnvironment());
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        const std::string& a = args[i];
        std::string value;
        if (a == "--lang") {
            if (i + 1 == args.size()) throw UsageError(say("--lang needs a value: zh or en"));
            value = args[++i];
        } else if (a.compare(0, 7, "--lang=") == 0) {
            value = a.substr(7);
        } else {
            continue;
        }
        Language l = Language::English;
        if (!languageNamed(value, l)) throw UsageError(say("unknown language \"%1\": give --lang zh or --lang en", value));
        useLanguage(l);
    }
}

std::string sayWith(const char* english, const std::vector<std::string>& args) {
    if (current == Language::Chinese) {
        const Chinese& c = chinese();
        const auto found = c.one.find(english);
        if (found != c.one.end()) return filledIn(found->second, args);
    }
    return filledIn(english, args);
}

std::string sayCountWith(std::uint64_t n, const char* one, const char* many, const std::vector<std::string>& args) {
    std::vector<std::string> all{std::to_string(n)};
    all.insert(all.end(), args.begin(), args.end());
    if (current == Language::Chinese) {
        const Chinese& c = chinese();
        const auto found = c.many.find(one);
        if (found != c.many.end()) return filledIn(found->second, all);
    }
    return filledIn(n == 1 ? one : many, all);
}

}  // namespace toolcommon
