// screen_floor LIST K P: the floor of a screen's share, the file work the
// DLL cannot do without for each file of its share (K of P, counted from 0,
// in turn through LIST's lines): CreateFileA for reading, GetFileTime and the
// local-time conversion of the stamp, one ReadFile into a buffer already
// large enough, CloseHandle. LIST holds one path a line, as Windows names the
// files. screen_bench.sh runs P of these at once, as the screen runs P
// processes, and takes the time until the last ends. Prints the bytes read.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: screen_floor LIST K P\n");
        return 2;
    }
    const unsigned long k = std::strtoul(argv[2], nullptr, 10), p = std::strtoul(argv[3], nullptr, 10);
    HANDLE list = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (list == INVALID_HANDLE_VALUE || p == 0) return 2;
    std::string text(GetFileSize(list, nullptr), '\0');
    DWORD got = 0;
    ReadFile(list, &text[0], static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(list);
    std::vector<std::string> paths;
    for (std::size_t at = 0, n = 0; at < text.size(); ++n) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (n % p == k) paths.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char> buffer(1u << 20);
    unsigned long long total = 0;
    for (const std::string& path : paths) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        FILETIME written, local;
        SYSTEMTIME parts;
        if (GetFileTime(h, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local))
            FileTimeToSystemTime(&local, &parts);
        DWORD read = 0;
        if (ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) total += read;
        CloseHandle(h);
    }
    std::printf("%llu\n", total);
    return 0;
}
