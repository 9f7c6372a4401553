/*
 * Reads the headers of a file already in memory and throws at the first field that rules it out.
 * The order matters: readLe checks no bounds, so each size test must come before the reads it
 * covers.
 */
#include "tools/datahost/pe_check.h"

#include "tools/common/messages.h"

#include <cstdio>
#include <stdexcept>

namespace datahost {

namespace {

// The highest byte goes in first, so the bytes 64 86 give 0x8664.
std::uint32_t readLe(const std::vector<std::uint8_t>& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int k = width - 1; k >= 0; --k) v = (v << 8) | b[at + static_cast<std::size_t>(k)];
    return v;
}

constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kMachineArm64 = 0xAA64;
constexpr std::uint16_t kFileIsDll = 0x2000;

}  // namespace

void requireWin32Dll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    using toolcommon::say;
    auto fail = [](const std::string& text) { throw std::runtime_error(text); };
    if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') fail(say("%1 is not a Windows DLL (no MZ header)", path));
    const std::size_t pe = readLe(bytes, 0x3C, 4);
    // The 24 bytes are the 4-byte signature and the 20-byte file header, enough for the flags read
    // at pe + 22. Comparing pe with the size first keeps the unsigned subtraction from wrapping.
    if (pe > bytes.size() || bytes.size() - pe < 24 || readLe(bytes, pe, 4) != 0x00004550u)
        fail(say("%1 is not a Windows DLL (no PE header)", path));
    const std::uint32_t machine = readLe(bytes, pe + 4, 2);
    const std::uint32_t characteristics = readLe(bytes, pe + 22, 2);
    if (machine == kMachineAmd64 || machine == kMachineArm64)
        fail(say("%1 is a 64-bit %2 file; the host loads only 32-bit x86 DLLs", path, machine == kMachineAmd64 ? "x86-64" : "ARM64"));
    if (machine != kMachineI386) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%04X", machine);
        fail(say("%1 is built for machine type %2, not 32-bit x86", path, code));
    }
    if (!(characteristics & kFileIsDll)) fail(say("%1 is a program, not a DLL", path));
}

}  // namespace datahost
