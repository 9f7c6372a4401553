// screen_peer TREE DAY: what a user's own script does in place of the
// screen, natively: reads every sh/sz DAYSTAT/*.DAT file of TREE whole,
// finds the record of DayNumber DAY by its 16-bit day and prints
// "code,market,date,value" with bigOrder12 / 1000, as a numpy script that
// reads each file into an array would. The peer's figure beside the
// screen's in screen_bench.sh; it knows nothing of bars, the walk or refusals.
#include "daystat/day_stat_file.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string tree = argv[1];
    const long day = std::strtol(argv[2], nullptr, 10);
    std::string out = "code,market,date,value\n";
    for (const char* market : {"sh", "sz"}) {
        const std::string dir = tree + "/" + market + "/DAYSTAT";
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n.size() > 4 && n.compare(n.size() - 4, 4, ".DAT") == 0) names.push_back(n);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            std::vector<std::uint8_t> bytes;
            if (FILE* f = std::fopen((dir + "/" + n).c_str(), "rb")) {
                std::fseek(f, 0, SEEK_END);
                bytes.resize(static_cast<std::size_t>(std::max(0L, std::ftell(f))));
                std::fseek(f, 0, SEEK_SET);
                bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
                std::fclose(f);
            }
            const data::ByteSpan file = data::spanOf(bytes);
            const std::uint64_t records = bytes.size() > 6 ? (bytes.size() - 6) / 28 : 0;
            for (std::uint64_t r = records; r-- > 0;) {
                if (data::recordDay(file, r) != day) continue;
                char line[96];
                std::snprintf(line, sizeof line, "%s,%s,%ld,%g\n", n.substr(0, n.size() - 4).c_str(), market, day,
                              data::readField(data::recordBytes(file, r), data::field::bigOrder12) / 1000.0);
                out += line;
                break;
            }
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
