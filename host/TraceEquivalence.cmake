# add_trace_equivalence_test(NAME name SCENARIO file.yaml MODULES target [target ...] [EXPECTED dir])
#
# Proves that a gauge behaves the same as its native twin and as the real 32-bit module: the
# same scenario, replayed on both, must give byte-identical traces. In the scenario, each
# gauge's `module:` is the CMake target name of its module.
#
# The two builds are separate trees, so the test is split in two, in the order scripts/test
# runs them:
#   native tree: NAME_native_trace replays the scenario with panelsim and leaves the plan, the
#                trace and a copy of the scenario in PANELSIM_TRACE_DIR/NAME; with EXPECTED, the
#                trace and every frame must be those kept there (replay --expect), or it fails
#                with the differences and EXPECTED-diff.html;
#   win32 tree:  NAME_trace_equivalence runs that plan with panelsim.exe under Wine on the .gau
#                files and compares the traces; NAME_gau_replay replays the scenario with the
#                native panelsim (PANELSIM_NATIVE) on the .gau files, run by this tree's
#                panelsim.exe as its runner, and requires the twin's trace and frames (replay
#                --expect on the twin's replay; a difference writes its page beside it). Both fail, saying so, when the native trace is missing or was
#                made from another version of the scenario.
# Both trees must agree on PANELSIM_TRACE_DIR (the default does, for the presets).
set(PANELSIM_TRACE_DIR ${PROJECT_SOURCE_DIR}/build/traces CACHE PATH
    "Where native builds leave the traces that win32 builds compare against")
set(PANELSIM_NATIVE ${PROJECT_SOURCE_DIR}/build/native/host/cli/panelsim CACHE FILEPATH
    "The native panelsim that win32 builds drive their .gau files with")
set(_PANELSIM_TRACE_SCRIPTS ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")

function(add_trace_equivalence_test)
  cmake_parse_arguments(arg "" "NAME;SCENARIO;EXPECTED" "MODULES" ${ARGN})
  if(NOT arg_NAME OR NOT arg_SCENARIO OR NOT arg_MODULES)
    message(FATAL_ERROR "add_trace_equivalence_test: NAME, SCENARIO and MODULES are required")
  endif()
  get_filename_component(scenario ${arg_SCENARIO} ABSOLUTE)
  set(dir ${PANELSIM_TRACE_DIR}/${arg_NAME})
  set(module_args "")
  foreach(target IN LISTS arg_MODULES)
    list(APPEND module_args "--module" "${target}=$<TARGET_FILE:${target}>")
  endforeach()
  string(REPLACE ";" "|" module_args "${module_args}")
  if(WIN32)
    add_test(NAME ${arg_NAME}_trace_equivalence
             COMMAND ${CMAKE_COMMAND} -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR} -DPANELSIM=$<TARGET_FILE:panelsim>
                     -DSCENARIO=${scenario} -DDIR=${dir} -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}.win32.csv
                     "-DMODULE_ARGS=${module_args}" -P ${_PANELSIM_TRACE_SCRIPTS}/trace_compare.cmake)
    add_test(NAME ${arg_NAME}_gau_replay
             COMMAND ${CMAKE_COMMAND} -DPANELSIM=${PANELSIM_NATIVE} -DRUNNER=$<TARGET_FILE:panelsim>
                     -DSCENARIO=${scenario} -DDIR=${dir} -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}.gau_replay
                     "-DMODULE_ARGS=${module_args}" -P ${_PANELSIM_TRACE_SCRIPTS}/replay_compare.cmake)
  else()
    if(arg_EXPECTED)
      get_filename_component(expected ${arg_EXPECTED} ABSOLUTE)
    endif()
    add_test(NAME ${arg_NAME}_native_trace
             COMMAND ${CMAKE_COMMAND} -DPANELSIM=$<TARGET_FILE:panelsim> -DSCENARIO=${scenario} -DDIR=${dir}
                     "-DMODULE_ARGS=${module_args}" -DEXPECTED=${expected} -P ${_PANELSIM_TRACE_SCRIPTS}/trace_native.cmake)
  endif()
endfunction()
