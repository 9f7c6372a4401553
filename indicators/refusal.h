// Why an indicator call produced nothing. The host sees only -1; the reason
// is for the stand-in host and the tests, so that none of them has to work it
// out again.
#pragma once

#include <cstdint>

namespace data {

enum class Refusal : std::uint8_t {
    None,
    NoRecord,        // a null record pointer
    WrongPeriod,     // the chart's period type is not the function's
    NoResultBuffer,  // the record's result pointer is null
    NoMarket,        // the instrument code belongs to no market
    NoRunDirectory,  // the program's folder could not be had at load
    NoFile,          // nothing under the statistics path
    UnreadableFile,  // there, but could not be opened or read (or memory for its bytes ran out)
    FileTooShort,    // fewer than kMinStatFileSize bytes: not one whole record
    OutOfMemory,     // for the code's copy or the path
};

// A short text for the refusal, in English.
const char* refusalText(Refusal r);

}  // namespace data
