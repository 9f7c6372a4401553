/*
 * Turns the gathered records into files in three passes over one list of outcomes. The first
 * merges each instrument's records with its file in place and stages the result in a shared batch,
 * the second commits that batch, and the third counts and reports. An outcome is provisional until
 * the commit, which can still turn a staged file into a refusal, so nothing is reported earlier.
 */
#include "tools/statfile/update_run.h"

#include "tools/common/messages.h"
#include "tools/common/plugin_rules.h"
#include "tools/statfile/file_text.h"
#include "tools/common/tool_files.h"
#include "tools/statfile/stat_install.h"
#include "tools/statfile/update_merge.h"
#include "tools/system/file_calls.h"

#include <algorithm>
#include <stdexcept>

namespace statfile {

UpdateTally updateTree(const std::string& root, const UpdateSources& sources, const UpdateOptions& options,
                      const std::function<void(const FileOutcome&)>& report,
                      const std::function<void(const std::string&)>& note) {
    TreeInstall tree(root, options.lockWaitSeconds, note);
    toolcommon::ReplaceBatch batch;
    std::vector<FileOutcome> outcomes;
    // With outcomes Updated, Refused, Unchanged, New this holds 0 and 3, so the batch's second
    // result belongs to outcomes[3].
    std::vector<std::size_t> staged;  // the outcome of each file staged, in the batch's order
    outcomes.reserve(sources.instruments.size());
    UpdateTally tally;
    // A full or read-only disk fails every file after the first it fails: those are not tried.
    bool diskFailed = false;
    for (const InstrumentUpdate& u : sources.instruments) {
        // Files passed over here get no outcome and so no report, only the count; those staged
        // before are still committed below.
        if (toolsystem::StopWatch::caught() || diskFailed) {
            ++tally.notReached;
            continue;
        }
        FileOutcome o;
        o.target = u.location ? tree.targetOf(*u.location) : u.code;
        // Must come before place: an instrument without a location always carries a refusal, so
        // *u.location below is never empty.
        if (!u.refusal.empty()) {
            o.state = FileOutcome::State::Refused;
            o.refusal = toolcommon::say("not updated: %1", u.refusal);
            outcomes.push_back(std::move(o));
            continue;
        }
        try {
            const InstallResult r = tree.place(
                *u.location,
                [&](const std::optional<std::vector<std::uint8_t>>& old) {
                    MergedFile m = mergeUpdate(old, u);
                    o.added = m.added;
                    o.content = contentText(m.bytes);
                    // A day the merge brings is one of the sources' records, by rising day.
                    const auto originOf = [&](std::int32_t day) {
                        // The binary search relies on the records being sorted with one a day; a
                        // day found only in the old file gets an empty text.
                        const auto r = std::lower_bound(u.records.begin(), u.records.end(), day,
                                                        [](const SourceRecord& s, std::int32_t d) { return s.day < d; });
                        return r != u.records.end() && r->day == day ? sources.originText(r->origin) : std::string();
                    };
                    // The judge holds old by reference, so it may run only while place keeps that
                    // value alive.
                    return MadeFile{std::move(m.bytes),
                                    [&old, &u](const std::vector<std::uint8_t>& b) { return judgeUpdate(b, old, u); }, originOf};
                },
                options.force, Change::Update, &batch);
            o.state = r.unchanged ? FileOutcome::State::Unchanged : r.replaced ? FileOutcome::State::Updated : FileOutcome::State::New;
            o.judgement = r.judgement;
            o.kept = r.kept;
            // o is pushed after this, so the present size is the index it will have.
            if (!r.unchanged) staged.push_back(outcomes.size());
        } catch (const std::runtime_error& e) {
            o.state = FileOutcome::State::Refused;
            o.refusal = e.what();
            diskFailed = toolcommon::failsEveryFile(e);
        }
        outcomes.push_back(std::move(o));
    }
    // Every staged file goes into place; one that cannot is refused after all.
    const std::vector<toolcommon::ReplaceBatch::Done> done = batch.commit();
    for (std::size_t i = 0; i < done.size(); ++i) {
        FileOutcome& o = outcomes[staged[i]];
        o.note = done[i].note;
        if (done[i].error.empty()) continue;
        o.state = FileOutcome::State::Refused;
        o.refusal = toolcommon::say("not updated: %1", done[i].error);
    }
    for (const FileOutcome& o : outcomes) {
        tally.count(o);
        report(o);
    }
    return tally;
}

}  // namespace statfile
