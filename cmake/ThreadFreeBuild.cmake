# Included by the project of a program built with pack_add_thread_free_program(): the project's
# usual flags, and pack_thread_free_executable(TARGET sources...), a program that links no
# thread library and gets the wide-character functions the run time calls from
# win98/ansi_runtime_imports.cpp, so that every function it imports is on Windows 98.
if(NOT CMAKE_CXX_COMPILER MATCHES "-win32$")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER}: a thread-free program needs the win32 thread-model compiler "
                      "(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686-win32-threads.cmake)")
endif()
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
include(${CMAKE_CURRENT_LIST_DIR}/PackWarnings.cmake)
set(PACK_OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR} CACHE PATH "Where the program is written")

function(pack_thread_free_executable target)
  add_executable(${target} WIN32 ${ARGN} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../win98/ansi_runtime_imports.cpp)
  target_link_options(${target} PRIVATE -s -Wl,--no-insert-timestamp)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PACK_OUTPUT_DIR})
endfunction()
