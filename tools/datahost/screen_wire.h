// What the screen's processes tell each other: the parent hands each worker
// its share of the targets, and each worker hands back, target by target,
// the rows of its calls, or the error that ended them. Length-prefixed
// fields, little-endian, so that any byte of a code or a reason goes through.
#pragma once

#include "tools/datahost/screen.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datahost {

std::string encodeTargets(const std::vector<ScreenTarget>& targets);
std::vector<ScreenTarget> decodeTargets(const std::string& bytes);

// A worker's stream: one frame for each target it took, its number and its
// rows; and, where a call ended its work, the target's number and the error.
void appendTargetRows(std::string& out, std::size_t target, const std::vector<ScreenRow>& rows);
void appendError(std::string& out, std::size_t target, const std::string& message);

// What the streams told: the rows of each target done, and the first error.
struct ScreenResults {
    explicit ScreenResults(std::size_t targets) : rows(targets), done(targets, false) {}
    std::vector<std::vector<ScreenRow>> rows;
    std::vector<bool> done;
    std::size_t doneCount = 0;
    std::optional<std::size_t> errorAt;  // the lowest target whose call failed
    std::string error;
    void failAt(std::size_t target, const std::string& message);
};
// Takes the whole frames at the front of buffer into results (and leaves a
// part frame there); throws on a stream no worker writes. The errors of the
// wire are English marked with toSay, said where they are shown: another
// thread than the one that shows them may read the stream.
void takeFrames(std::string& buffer, ScreenResults& results);

}  // namespace datahost
