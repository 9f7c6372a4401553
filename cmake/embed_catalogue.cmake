# Joins the catalogue files given in SOURCES (a ;-list) into one C++ array of
# their bytes, kChineseCatalogue, NUL-ended, written to OUTPUT.
set(hex "")
foreach(f ${SOURCES})
  file(READ ${f} piece HEX)
  # A line end between files, so that one file's last line never joins the next's first.
  string(APPEND hex "${piece}0a")
endforeach()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUTPUT}.new "// Made by the build from the catalogue files; not edited by hand.\nextern const char kChineseCatalogue[];\nconst char kChineseCatalogue[] = {${bytes}'\\0'};\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
