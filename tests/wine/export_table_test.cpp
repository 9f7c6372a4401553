// What the host sees of DATA.dll before it calls anything: the export directory
// and import table as the file stores them, and what GetProcAddress finds.
#include "tests/support/e2e_support.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

using namespace testsupport;

namespace {

// Reads the whole file once and then works on file offsets. Addresses stored in the image are RVAs
// and must pass through at() before u16 or u32 can use them; textAt does that itself.
class PeFile {
public:
    // A file that cannot be opened leaves bytes_ empty, so the first u32 throws instead of
    // yielding zeros. pe_ has to be set first, since the other offsets are computed from it.
    explicit PeFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The DOS header keeps the file offset of the PE signature at 0x3C. The signature's bytes
        // "PE\0\0" read as 0x00004550 in little-endian order.
        pe_ = u32(0x3C);
        if (u32(pe_) != 0x00004550) throw std::runtime_error("no PE signature");
        sections_ = u16(pe_ + 6);
        // 24 is the 4-byte signature plus the 20-byte file header. The section table follows the
        // optional header, whose size is read from the file header.
        optional_ = pe_ + 24;
        sectionTable_ = optional_ + u16(pe_ + 20);
    }

    std::uint16_t machine() const { return u16(pe_ + 4); }
    std::uint16_t characteristics() const { return u16(pe_ + 22); }
    std::uint16_t optionalMagic() const { return u16(optional_); }
    // The oldest Windows the module runs on, as the loader reads it.
    std::uint16_t majorOsVersion() const { return u16(optional_ + 40); }
    std::uint16_t majorSubsystemVersion() const { return u16(optional_ + 48); }
    std::uint16_t dllCharacteristics() const { return u16(optional_ + 70); }
    // Data directory k: 0 exports, 1 imports.
    std::uint32_t directoryRva(int k) const { return u32(optional_ + 96 + 8 * k); }

    // Turns an RVA into a file offset through the section that holds it. With a section at RVA
    // 0x1000 stored at 0x400, RVA 0x1010 gives 0x410. An RVA in no section, such as one in the
    // headers, throws.
    std::uint32_t at(std::uint32_t rva) const {
        for (std::uint32_t s = 0; s < sections_; ++s) {
            const std::uint32_t h = sectionTable_ + 40 * s;
            const std::uint32_t va = u32(h + 12), size = std::max(u32(h + 8), u32(h + 16)), raw = u32(h + 20);
            if (rva >= va && rva < va + size) return rva - va + raw;
        }
        throw std::runtime_error("RVA outside every section");
    }
    // Shifting binds tighter than |, so the bytes 4C 01 give 0x4C | 0x0100 = 0x014C.
    std::uint16_t u16(std::uint32_t off) const { return static_cast<std::uint16_t>(byte(off) | byte(off + 1) << 8); }
    // The cast comes before the shift because a 16-bit value promotes to signed int, which a high
    // half of 0x8000 or more would overflow.
    std::uint32_t u32(std::uint32_t off) const { return u16(off) | static_cast<std::uint32_t>(u16(off + 2)) << 16; }
    // The RVA is mapped once and the bytes are then read consecutively in the file. A string
    // without its terminating zero ends in the exception from byte().
    std::string textAt(std::uint32_t rva) const {
        std::string s;
        for (std::uint32_t off = at(rva); byte(off) != 0; ++off) s.push_back(static_cast<char>(byte(off)));
        return s;
    }

private:
    // Every read after loading comes through here, so a bad offset fails the test with an
    // exception instead of reading outside the vector.
    std::uint8_t byte(std::uint32_t off) const {
        if (off >= bytes_.size()) throw std::runtime_error("read past the end of the file");
        return bytes_[off];
    }
    std::vector<std::uint8_t> bytes_;
    // All are file offsets except sections_, which is a count.
    std::uint32_t pe_, sections_, optional_, sectionTable_;
};

using hostkit::kBigOrderExportName;
using hostkit::kFirstExportName;
using hostkit::kOrderExportName;
using hostkit::kTextExportName;

TEST(ExportTable, IsA32BitDllNamedDataWithExactlyTheFourDecoratedNames) {
    const PeFile pe(dllPath());
    EXPECT_EQ(pe.machine(), 0x014C);                // i386
    EXPECT_EQ(pe.optionalMagic(), 0x010B);          // PE32
    EXPECT_NE(pe.characteristics() & 0x2000, 0);    // a DLL
    // The text export's name, byte for byte, as the host looks it up.
    EXPECT_EQ(std::string(kTextExportName), "\x5F\xC8\xA1\xCE\xC4\xB1\xBE\xC4\xDA\xB6\xCE\x40\x31\x36");
    // Offsets used in the export directory: 12 the module name, 16 the ordinal base, 20 and 24 the
    // counts of functions and names, 32 and 36 the name and ordinal tables.
    const std::uint32_t dir = pe.at(pe.directoryRva(0));
    EXPECT_EQ(pe.textAt(pe.u32(dir + 12)), "DATA.dll");
    const std::uint32_t base = pe.u32(dir + 16), functions = pe.u32(dir + 20), names = pe.u32(dir + 24);
    EXPECT_EQ(functions, 4u);
    // ASSERT rather than EXPECT, because the loop below indexes expected, which has four entries,
    // up to this count.
    ASSERT_EQ(names, 4u);
    const std::uint32_t nameTable = pe.at(pe.u32(dir + 32)), ordinalTable = pe.at(pe.u32(dir + 36));
    // GetProcAddress relies on the name table being sorted, so comparing by position checks the
    // order as well as the names.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {kBigOrderExportName, 1}, {kFirstExportName, 2}, {kOrderExportName, 3}, {kTextExportName, 4}};
    for (std::uint32_t i = 0; i < names; ++i) {
        EXPECT_EQ(pe.textAt(pe.u32(nameTable + 4 * i)), expected[i].first) << "name " << i;
        // The ordinal table holds 16-bit indexes into the function table, not ordinals: with base
        // 1, index 0 is ordinal 1.
        EXPECT_EQ(base + pe.u16(ordinalTable + 2 * i), expected[i].second) << "ordinal of name " << i;
    }
}

// The module uses slim reader/writer locks, which exist from Windows Vista on:
// an older system refuses to load it as made for a newer one.
TEST(ExportTable, HeaderNamesWindowsVistaAsTheOldestSystem) {
    const PeFile pe(dllPath());
    EXPECT_EQ(pe.majorOsVersion(), 6);
    EXPECT_EQ(pe.majorSubsystemVersion(), 6);
}

// Loaded at any address (DYNAMIC_BASE), its data never run (NX_COMPAT), and no
// structured exception handler registered anywhere in it (NO_SEH), which
// scanners of 32-bit modules look for.
TEST(ExportTable, HeaderDeclaresAslrDepAndNoSeh) {
    const PeFile pe(dllPath());
    const std::uint16_t flags = pe.dllCharacteristics();
    EXPECT_NE(flags & 0x0040, 0) << "DYNAMIC_BASE";
    EXPECT_NE(flags & 0x0100, 0) << "NX_COMPAT";
    EXPECT_NE(flags & 0x0400, 0) << "NO_SEH";
}

TEST(ExportTable, ImportsOnlySystemDlls) {
    const PeFile pe(dllPath());
    std::vector<std::string> imported;
    // Import descriptors are 20 bytes each and lie one after another; the one whose name RVA is
    // zero ends the list.
    for (std::uint32_t d = pe.at(pe.directoryRva(1)); pe.u32(d + 12) != 0; d += 20) {
        std::string name = pe.textAt(pe.u32(d + 12));
        // The parameter is unsigned char because tolower is undefined for negative values other
        // than EOF.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        imported.push_back(name);
    }
    // Sorting makes the comparison independent of the order the linker chose, while an extra or
    // missing DLL still fails it.
    std::sort(imported.begin(), imported.end());
    EXPECT_EQ(imported, (std::vector<std::string>{"kernel32.dll", "msvcrt.dll", "ntdll.dll"}));
}

TEST(ExportTable, GetProcAddressFindsDecoratedNamesAndOrdinalsOnly) {
    hostkit::DataDll& d = dll();
    const std::pair<const char*, const void*> exported[] = {
        {kBigOrderExportName, reinterpret_cast<const void*>(d.bigOrder)},
        {kFirstExportName, reinterpret_cast<const void*>(d.first)},
        {kOrderExportName, reinterpret_cast<const void*>(d.order)},
        {kTextExportName, reinterpret_cast<const void*>(d.textBetween)}};
    // Finds the module only if it is already loaded, and adds no reference, so nothing has to be
    // freed here.
    HMODULE module = GetModuleHandleA("DATA.dll");
    ASSERT_NE(module, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(exported[i].second, nullptr) << exported[i].first;
        EXPECT_EQ(d.symbol(exported[i].first), exported[i].second) << exported[i].first;
        // MAKEINTRESOURCEA passes the number in place of a name pointer. The ordinal is i + 1, so
        // the array above must stay in ordinal order.
        EXPECT_EQ(reinterpret_cast<const void*>(GetProcAddress(module, MAKEINTRESOURCEA(i + 1))), exported[i].second)
            << "ordinal " << i + 1;
    }
    // GetProcAddress compares names byte for byte, so a different case, a missing suffix or
    // another encoding must each find nothing.
    const char* absent[] = {
        "BIGORDER", "FIRST", "ORDER", hostkit::kTextExportPlainName,  // undecorated
        "_BIGORDER", "BIGORDER@4", "_bigorder@4", "_FIRST@8", "exportBigOrder", "exportBigOrder@4",
        "_\xE5\x8F\x96\xE6\x96\x87\xE6\x9C\xAC\xE5\x86\x85\xE6\xAE\xB5@16",  // the name in UTF-8
        "_\xC8\xA1\xCE\xC4\xB1\xBE\xC4\xDA\xB6\xCE", "exportTextBetween@16"};
    for (const char* name : absent) EXPECT_EQ(d.symbol(name), nullptr) << name;
    // One past the highest of the four ordinals.
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(5)), nullptr);
}

}  // namespace
