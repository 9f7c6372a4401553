# Cross build of the 32-bit Windows module with clang and lld, against the same
# MinGW-w64 headers, import libraries and -win32 libstdc++ as the GCC build.
# The GCC build's set-up (target, windres, search paths, Wine), with clang for the compilers.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_CXX_COMPILER_GCC ${CMAKE_CXX_COMPILER})
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)

# Debian's clang does not find Debian's MinGW GCC (its version directory is
# "<major>-win32"), so the C++ headers and the runtime libraries are named
# here, from the directory of the GCC build's own libgcc.
execute_process(COMMAND ${CMAKE_CXX_COMPILER_GCC} -print-libgcc-file-name
                OUTPUT_VARIABLE DATA_MINGW_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS "${DATA_MINGW_LIBGCC}")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER_GCC} does not name its libgcc: is g++-mingw-w64-i686 installed?")
endif()
get_filename_component(DATA_MINGW_GCC_DIR ${DATA_MINGW_LIBGCC} DIRECTORY)
set(CMAKE_SYSROOT /usr/i686-w64-mingw32)
string(JOIN " " CMAKE_CXX_FLAGS_INIT
  -stdlib++-isystem ${DATA_MINGW_GCC_DIR}/include/c++
  -stdlib++-isystem ${DATA_MINGW_GCC_DIR}/include/c++/i686-w64-mingw32
  -stdlib++-isystem ${DATA_MINGW_GCC_DIR}/include/c++/backward)
# Debug information as CodeView, so that lld writes a PDB that Windows debuggers read.
set(CMAKE_C_FLAGS_INIT -gcodeview)
string(APPEND CMAKE_CXX_FLAGS_INIT " -gcodeview")
# lld 16 or newer: lld 14 gives the export table an ordinal base of 0 and an
# empty first slot. The release's own ld.lld if it is new enough, else the
# oldest versioned one that is (scripts/install-deps.sh installs by the same rule).
if(NOT DATA_LLD)
  file(GLOB lld_candidates /usr/bin/ld.lld-[0-9]*)
  list(SORT lld_candidates COMPARE NATURAL)
  foreach(candidate /usr/bin/ld.lld ${lld_candidates})
    if(EXISTS ${candidate})
      execute_process(COMMAND ${candidate} --version OUTPUT_VARIABLE version ERROR_QUIET)
      if(version MATCHES "LLD ([0-9]+)" AND CMAKE_MATCH_1 GREATER_EQUAL 16)
        set(DATA_LLD ${candidate} CACHE FILEPATH "lld 16 or newer, for the clang build")
        break()
      endif()
    endif()
  endforeach()
  if(NOT DATA_LLD)
    message(FATAL_ERROR "no ld.lld 16 or newer in /usr/bin: run scripts/install-deps.sh")
  endif()
endif()
# -gcodeview reaches the link line too, where it has nothing to do.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT
      "-fuse-ld=lld --ld-path=${DATA_LLD} -L${DATA_MINGW_GCC_DIR} -Wno-unused-command-line-argument")
endforeach()
# DATA.pdb beside DATA.dll, named after it.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_SHARED_LINKER_FLAGS_INIT} -Wl,--pdb=")
