# Cross build of the 32-bit Windows module with clang and lld, against the same
# MinGW-w64 headers, import libraries and -win32 libstdc++ as the GCC build.
# The GCC build's set-up (target, windres, search paths, Wine), with clang for the compilers.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)

# Debian's clang does not find Debian's MinGW GCC (its version directory is
# "12-win32"), so the C++ headers and the runtime libraries are named here.
set(DATA_MINGW_GCC_DIR /usr/lib/gcc/i686-w64-mingw32/12-win32)
set(CMAKE_SYSROOT /usr/i686-w64-mingw32)
string(JOIN " " CMAKE_CXX_FLAGS_INIT
  -stdlib++-isystem ${DATA_MINGW_GCC_DIR}/include/c++
  -stdlib++-isystem ${DATA_MINGW_GCC_DIR}/include/c++/i686-w64-mingw32
  -stdlib++-isystem ${DATA_MINGW_GCC_DIR}/include/c++/backward)
# Debug information as CodeView, so that lld writes a PDB that Windows debuggers read.
set(CMAKE_C_FLAGS_INIT -gcodeview)
string(APPEND CMAKE_CXX_FLAGS_INIT " -gcodeview")
# lld 16: lld 14 gives the export table an ordinal base of 0 and an empty first slot.
# -gcodeview reaches the link line too, where it has nothing to do.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT
      "-fuse-ld=lld --ld-path=/usr/bin/ld.lld-16 -L${DATA_MINGW_GCC_DIR} -Wno-unused-command-line-argument")
endforeach()
# DATA.pdb beside DATA.dll, named after it.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_SHARED_LINKER_FLAGS_INIT} -Wl,--pdb=")
