# Cross-compile for 64-bit Windows with mingw-w64: the product, Glyphmint as it
# ships (cmake/mingw-i686.cmake builds the 32-bit programs for 32-bit Windows).
# The posix-threads variant is required: GoogleTest needs std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Tests and benchmarks run through 64-bit Wine; the scripts set WINEPREFIX and
# DISPLAY. The test script installs Wine while the build runs, so a tree may be
# configured before it is there: Debian's place for its loader then.
find_program(GLYPHMINT_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_CACHE)
if(NOT GLYPHMINT_WINE64)
  set(GLYPHMINT_WINE64 /usr/lib/wine/wine64)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${GLYPHMINT_WINE64})
