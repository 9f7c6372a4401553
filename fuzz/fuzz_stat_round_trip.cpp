// Any statistics file, through the CSV that statfile dump --csv prints and
// the reading that statfile make does of it, comes back byte for byte: headers
// of any content or cut short, records cut anywhere, bytes nothing reads.
// Input: the file itself; the CSV reaches the reader in pieces of 1 to 64
// bytes, the size from the file's first byte.
#include "daystat/day_stat_file.h"
#include "tests/support/piece_source.h"
#include "tools/common/csv_table.h"
#include "tools/statfile/stat_records.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > data::kMaxStatFileSize) return 0;
    const std::vector<std::uint8_t> file(data, data + size);
    const std::string csv = statfile::statFileCsv(file);
    const std::size_t piece = size ? data[0] % 64 + 1u : 1;
    try {
        toolcommon::CsvReader reader("dump.csv", testsupport::pieceSource(csv, piece));
        const statfile::MadeStatFile made = statfile::statFileFromCsv(reader, std::nullopt);
        if (made.bytes != file) {
            std::fprintf(stderr, "mismatch: other bytes from the CSV\n%s", csv.c_str());
            std::abort();
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "mismatch: make refuses the CSV of a file: %s\n%s", e.what(), csv.c_str());
        std::abort();
    }
    return 0;
}
