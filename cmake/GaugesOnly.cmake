# Configures only the gauge folders named in PACK_GAUGES, with the framework, on a host that is
# built already: PACK_PREBUILT_HOST is the build/ folder of a tree whose native and win32 presets
# are built (its panelsim and panelsim.exe run the gauges' replays). So a new gauge builds and
# tests as twin and .gau in seconds, without building the host again.
if(NOT PACK_PREBUILT_HOST)
  message(FATAL_ERROR "PACK_GAUGES needs PACK_PREBUILT_HOST: the build/ folder of a tree with the native and win32 presets built")
endif()
set(native_panelsim ${PACK_PREBUILT_HOST}/native/host/cli/panelsim)
if(WIN32)
  set(own_panelsim ${PACK_PREBUILT_HOST}/win32/host/cli/panelsim.exe)
else()
  set(own_panelsim ${native_panelsim})
endif()
foreach(program ${native_panelsim} ${own_panelsim})
  if(NOT EXISTS ${program})
    message(FATAL_ERROR "PACK_PREBUILT_HOST: no ${program}; build the native and win32 presets there first")
  endif()
endforeach()
add_executable(panelsim IMPORTED GLOBAL)
set_target_properties(panelsim PROPERTIES IMPORTED_LOCATION ${own_panelsim})
set(PANELSIM_NATIVE ${native_panelsim} CACHE FILEPATH "The native panelsim that win32 builds drive their .gau files with" FORCE)
include(${PROJECT_SOURCE_DIR}/host/TraceEquivalence.cmake)
# The artwork's common code, for scripts/bmp8 and the gauges' own generators; the pack's
# generators are there to build on demand only.
add_subdirectory(art ${CMAKE_BINARY_DIR}/art EXCLUDE_FROM_ALL)
foreach(gauge IN LISTS PACK_GAUGES)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/gauges/${gauge}/CMakeLists.txt)
    message(FATAL_ERROR "PACK_GAUGES: no gauge folder gauges/${gauge}")
  endif()
  add_subdirectory(gauges/${gauge})
  if(EXISTS ${PROJECT_SOURCE_DIR}/gauges/${gauge}/art/CMakeLists.txt)
    add_subdirectory(gauges/${gauge}/art ${CMAKE_BINARY_DIR}/art/gauges/${gauge}/art)
  endif()
endforeach()
