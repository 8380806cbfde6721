cmake_minimum_required(VERSION 3.25)
# The .gau half of a trace equivalence test: the native panelsim replays the scenario on the
# real .gau files, run by the 32-bit runner under Wine, and must give the native trace and the
# native frames, pixel for pixel.
string(REPLACE "|" ";" module_args "${MODULE_ARGS}")
if(NOT EXISTS ${DIR}/trace.csv OR NOT EXISTS ${DIR}/scenario.yaml)
  message(FATAL_ERROR "no native replay in ${DIR}: run the native tests first (scripts/test does)")
endif()
if(NOT EXISTS ${PANELSIM})
  message(FATAL_ERROR "no native panelsim at ${PANELSIM}: build the native preset (scripts/build native)")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCENARIO} ${DIR}/scenario.yaml RESULT_VARIABLE fresh)
if(NOT fresh EQUAL 0)
  message(FATAL_ERROR "the native replay in ${DIR} was made from another version of ${SCENARIO}: run the native tests again")
endif()
file(REMOVE_RECURSE ${OUT})
file(REMOVE ${DIR}-diff.html)
# The twin's replay is the one expected: a difference is listed and shown in ${DIR}-diff.html.
execute_process(COMMAND ${PANELSIM} replay ${SCENARIO} -o ${OUT} --runner ${RUNNER} ${module_args} --expect ${DIR}
                RESULT_VARIABLE rc)
if(rc EQUAL 1 AND EXISTS ${DIR}-diff.html)
  message(FATAL_ERROR "the .gau replay differs from the twin's (above): see ${DIR}-diff.html")
elseif(NOT rc EQUAL 0)
  message(FATAL_ERROR "panelsim replay ${SCENARIO} on the .gau files failed (exit ${rc})")
endif()
