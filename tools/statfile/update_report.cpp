#include "tools/statfile/update_report.h"

#include "tools/common/number_text.h"

namespace statfile {

bool FileOutcome::worthALine() const {
    return state == State::Refused || judgement.rewrittenDays || judgement.refused() || !note.empty();
}

std::string FileOutcome::line() const {
    std::string text = target + ": ";
    switch (state) {
    case State::Refused:
        return text + refusal;
    case State::Unchanged:
        return text + "holds these days already; left as it was";
    case State::New:
        text += "new, " + content;
        break;
    case State::Updated: {
        std::string what = added ? toolcommon::countText(added, "day", "days") + " added" : std::string();
        const std::string rewrite = rewriteText(judgement);
        if (!rewrite.empty()) what += (what.empty() ? "" : "; ") + rewrite;
        text += (what.empty() ? "its days put in order" : what) + "; now " + content;
        break;
    }
    }
    if (judgement.refused()) text += "; " + overriddenText(judgement, Change::Update);
    if (!kept.empty()) text += "\n  the file it replaced is kept as " + kept;
    if (!note.empty()) text += "\n  " + note;
    return text;
}

void UpdateTally::count(const FileOutcome& o) {
    switch (o.state) {
    case FileOutcome::State::Updated: ++updated; break;
    case FileOutcome::State::New: ++created; break;
    case FileOutcome::State::Unchanged: ++unchanged; break;
    case FileOutcome::State::Refused: ++refused; return;
    }
    daysAdded += o.added;
    daysRewritten += o.judgement.rewrittenDays;
}

std::string UpdateTally::summary() const {
    const std::uint64_t files = updated + created + unchanged + refused;
    std::string text = toolcommon::countText(files, "file", "files") + ": " + std::to_string(updated) + " updated, " +
                       std::to_string(created) + " new, " + std::to_string(unchanged) + " unchanged, " +
                       std::to_string(refused) + " refused; " + toolcommon::countText(daysAdded, "day", "days") +
                       " added, " + std::to_string(daysRewritten) + " rewritten";
    if (updated + created == 0 && refused == 0) text += "; the tree holds every day of the update already, nothing written";
    return text;
}

}  // namespace statfile
