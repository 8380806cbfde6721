# pack_add_thread_free_program(TARGET SOURCE_DIR dir)
#
# A 32-bit program that must start on Windows 98 to XP links no thread library, so it is built
# by the win32 thread-model compiler (mingw-i686-win32-threads.cmake) in a build of its own: the
# CMake project in SOURCE_DIR, which makes TARGET with pack_thread_free_executable()
# (ThreadFreeBuild.cmake). TARGET.exe lands in this directory's build folder, and TARGET is an
# imported executable here, so tests name it as any other target ($<TARGET_FILE:TARGET>).
include(ExternalProject)
function(pack_add_thread_free_program target)
  cmake_parse_arguments(arg "" "SOURCE_DIR" "" ${ARGN})
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/${target}.exe)
  ExternalProject_Add(${target}_build
    SOURCE_DIR ${arg_SOURCE_DIR}
    BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/${target}_build
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-i686-win32-threads.cmake
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DPACK_OUTPUT_DIR=${CMAKE_CURRENT_BINARY_DIR}
               -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${exe})
  add_executable(${target} IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${exe})
  add_dependencies(${target} ${target}_build)
endfunction()
