/*
 * Turns the outcome of each updated file into text and adds the outcomes up for the closing
 * summary. A FileOutcome decides whether it deserves a line and words it from its state and
 * judgement; UpdateTally counts outcomes by state and sums their days. Whole phrases go through
 * say and sayCount, with the parts filled in by number.
 */
#include "tools/statfile/update_report.h"

#include "tools/common/messages.h"

namespace statfile {

using toolcommon::say;
using toolcommon::sayCount;

bool FileOutcome::worthALine() const {
    // A judgement that refuses while the state is not Refused means the file was forced in, which
    // is worth telling.
    return state == State::Refused || judgement.rewrittenDays || judgement.refused() || !note.empty();
}

std::string FileOutcome::line() const {
    // Each way the line goes a phrase of its own, so that a language may order its parts.
    const std::string forced = judgement.refused() ? overriddenText(judgement, Change::Update) : std::string();
    std::string text = target + ": ";
    switch (state) {
    case State::Refused:
        // Returns at once, so a refused file's line carries neither kept nor note.
        return text + refusal;
    case State::Unchanged:
        return text + say("holds these days already; left as it was");
    case State::New:
        text += forced.empty() ? say("new, %1", content) : say("new, %1; %2", content, forced);
        break;
    case State::Updated: {
        const std::string rewrite = rewriteText(judgement);
        // With no day added and none rewritten the bytes still changed, so the line speaks of
        // order. Two days added and a rewrite give the form with both parts.
        const std::string what = !added ? (rewrite.empty() ? say("its days put in order") : rewrite)
                                 : rewrite.empty() ? sayCount(added, "%1 day added", "%1 days added")
                                                   : sayCount(added, "%1 day added; %2", "%1 days added; %2", rewrite);
        text += forced.empty() ? say("%1; now %2", what, content) : say("%1; now %2; %3", what, content, forced);
        break;
    }
    }
    if (!kept.empty()) text += "\n  " + say("the file it replaced is kept as %1", kept);
    if (!note.empty()) text += "\n  " + note;
    return text;
}

void UpdateTally::count(const FileOutcome& o) {
    switch (o.state) {
    case FileOutcome::State::Updated: ++updated; break;
    case FileOutcome::State::New: ++created; break;
    case FileOutcome::State::Unchanged: ++unchanged; break;
    // Returns before the sums below, because the days of a refused file did not reach the tree.
    case FileOutcome::State::Refused: ++refused; return;
    }
    daysAdded += o.added;
    daysRewritten += o.judgement.rewrittenDays;
}

std::string UpdateTally::summary() const {
    // Files not reached are left out of this total; runUpdate reports them separately.
    const std::uint64_t files = updated + created + unchanged + refused;
    const std::string days = sayCount(daysAdded, "%1 day added, %2 rewritten", "%1 days added, %2 rewritten", daysRewritten);
    const std::string tally = sayCount(files, "%1 file: %2 updated, %3 new, %4 unchanged, %5 refused; %6",
                                       "%1 files: %2 updated, %3 new, %4 unchanged, %5 refused; %6", updated, created,
                                       unchanged, refused, days);
    if (updated + created == 0 && refused == 0) return say("%1; the tree holds every day of the update already, nothing written", tally);
    return tally;
}

}  // namespace statfile
