# 32-bit Windows, win32 thread model: no thread library linked (see mingw-i686.cmake).
set(PACK_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
