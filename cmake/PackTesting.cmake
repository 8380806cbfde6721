# GoogleTest from Debian's source package, built for whichever target this is.
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
if(PACK_GAUGES AND PACK_PREBUILT_HOST AND NOT TARGET gtest)
  # A tree of some gauges only (GaugesOnly.cmake) takes GoogleTest as the host's tree built it for
  # the same preset (build/PRESET), so it compiles none of it again.
  get_filename_component(preset ${CMAKE_BINARY_DIR} NAME)
  find_package(Threads REQUIRED)
  foreach(t gtest gtest_main)
    set(lib ${PACK_PREBUILT_HOST}/${preset}/lib/lib${t}.a)
    if(NOT EXISTS ${lib})
      message(FATAL_ERROR "PACK_PREBUILT_HOST: no ${lib}; build the ${preset} preset there first")
    endif()
    add_library(${t} STATIC IMPORTED GLOBAL)
    set_target_properties(${t} PROPERTIES IMPORTED_LOCATION ${lib}
                                          INTERFACE_INCLUDE_DIRECTORIES ${GTEST_SOURCE_DIR}/googletest/include)
  endforeach()
  set_target_properties(gtest PROPERTIES INTERFACE_LINK_LIBRARIES Threads::Threads)
  set_target_properties(gtest_main PROPERTIES INTERFACE_LINK_LIBRARIES gtest)
endif()
if(NOT TARGET gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
  foreach(t gtest gtest_main gmock gmock_main)
    if(TARGET ${t})
      target_compile_options(${t} PRIVATE -w)
    endif()
  endforeach()
endif()

# pack_add_gtest(NAME SOURCES... [LIBS ...]) builds a test program and registers it with CTest.
# On win32 CTest runs it through CMAKE_CROSSCOMPILING_EMULATOR (Wine).
function(pack_add_gtest name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} gtest gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
endfunction()

# pack_check_binary_tables(NAME test FILES file... [EXPORTS name...] [NT_ONLY_CALLS name...])
# registers a test of built 32-bit files (targets' $<TARGET_FILE:...> or any path): their exports
# are exactly EXPORTS, they import only Windows' own DLLs and only functions of the API floor
# (win98/api_floor.tsv), and their headers ask for Windows 4.0 at most
# (cmake/check_binary_tables.cmake). NT_ONLY_CALLS: functions 98 only stubs that these files
# call on the NT line only.
function(pack_check_binary_tables)
  cmake_parse_arguments(arg "" "NAME" "FILES;EXPORTS;NT_ONLY_CALLS" ${ARGN})
  find_program(PACK_OBJDUMP NAMES i686-w64-mingw32-objdump REQUIRED)
  add_test(NAME ${arg_NAME}
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${PACK_OBJDUMP} -DFLOOR=${PROJECT_SOURCE_DIR}/win98/api_floor.tsv
                   "-DFILES=${arg_FILES}" "-DEXPORTS=${arg_EXPORTS}" "-DNT_ONLY_CALLS=${arg_NT_ONLY_CALLS}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_binary_tables.cmake)
endfunction()

# pack_add_test_needing(NAME test [MODULES name=package...] [PROGRAMS name=package...] [PYTHON]
#                       [TIMEOUT seconds] COMMAND command...)
# registers a test that needs Python modules or programs (a name on PATH, or a path) the machine
# may lack: where one is missing, or python3 itself, it reports SKIPPED with the Debian package
# to install (cmake/prerequisites.py, CTest's SKIP_RETURN_CODE). PYTHON: the command is a Python
# script, run by python3.
function(pack_add_test_needing)
  cmake_parse_arguments(arg "PYTHON" "NAME;TIMEOUT" "MODULES;PROGRAMS;COMMAND" ${ARGN})
  # Debian's python3 first, the one scripts/setup installs the modules for.
  find_program(PACK_TEST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(PACK_TEST_PYTHON python3)
  if(NOT PACK_TEST_PYTHON)
    add_test(NAME ${arg_NAME} COMMAND sh -c "echo 'SKIPPED: no program python3 (apt-get install python3, or scripts/setup)'; exit 77")
  else()
    set(needs "")
    foreach(module IN LISTS arg_MODULES)
      list(APPEND needs --module ${module})
    endforeach()
    foreach(program IN LISTS arg_PROGRAMS)
      list(APPEND needs --program ${program})
    endforeach()
    set(command ${arg_COMMAND})
    if(arg_PYTHON)
      list(PREPEND command ${PACK_TEST_PYTHON})
    endif()
    add_test(NAME ${arg_NAME} COMMAND ${PACK_TEST_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/prerequisites.py ${needs} -- ${command})
  endif()
  set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77)
  if(arg_TIMEOUT)
    set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
endfunction()
