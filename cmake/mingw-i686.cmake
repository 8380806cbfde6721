# 32-bit Windows through Debian's MinGW-w64 cross compiler; test programs run under Wine.
# The POSIX thread model by default, so the C++ thread library works (winpthread is linked
# statically): panelsim.exe and the test programs. mingw-i686-win32-threads.cmake picks the
# win32 thread model, which links no thread library, for the deliverables that must start on
# Windows 98 (the posix model's winpthread imports functions of XP and Vista).
if(NOT PACK_MINGW_THREADS)
  set(PACK_MINGW_THREADS posix)
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-${PACK_MINGW_THREADS})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${PACK_MINGW_THREADS})
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
