// The names under which DATA.dll exports its functions, as the export table
// stores them: decorated, and the text export's in code page 936.
#pragma once

namespace hostkit {

inline constexpr char kBigOrderExportName[] = "_BIGORDER@4";
inline constexpr char kFirstExportName[] = "_FIRST@4";
inline constexpr char kOrderExportName[] = "_ORDER@4";
// 取文本内段 in code page 936, between the underscore and "@16".
inline constexpr char kTextExportName[] = "_\xC8\xA1\xCE\xC4\xB1\xBE\xC4\xDA\xB6\xCE@16";
// The same five characters undecorated.
inline constexpr char kTextExportPlainName[] = "\xC8\xA1\xCE\xC4\xB1\xBE\xC4\xDA\xB6\xCE";

}  // namespace hostkit
