/*
 * Maps each refusal reason to a fixed phrase; the phrases are string literals, so a caller may
 * keep the pointer and must not free it.
 */
#include "indicators/refusal.h"

namespace data {

const char* refusalText(Refusal r) {
    switch (r) {
        case Refusal::None: return "not refused";
        case Refusal::NoRecord: return "no record";
        case Refusal::WrongPeriod: return "the chart's period type is not the one the function works on";
        case Refusal::NoResultBuffer: return "the record has no result buffer";
        case Refusal::NoMarket: return "the instrument code belongs to no market";
        case Refusal::NoRunDirectory: return "the program's own folder is unknown";
        case Refusal::NoFile: return "no statistics file";
        case Refusal::UnreadableFile: return "the statistics file could not be read";
        case Refusal::FileTooShort: return "the statistics file is shorter than its header and one record";
        case Refusal::OutOfMemory: return "out of memory";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; the
    // switch has no default.
    return "unknown";
}

}  // namespace data
