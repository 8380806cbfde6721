cmake_minimum_required(VERSION 3.25)
# A module that faults at its second update, run in process (TWIN) and in the runner (GAU):
# both end with status 1, and the trace holds the same rows, those of the updates before the
# fault and of the one it broke off, up to the fault.
foreach(side TWIN GAU)
  set(runner "")
  if(side STREQUAL "GAU")
    set(runner --runner ${RUNNER})
  endif()
  execute_process(COMMAND ${PANELSIM} run ${PLAN} -o ${OUT}.${side}.csv --module broken_fault_in_update=${${side}}
                          ${runner} RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "the update routine faulted")
    message(FATAL_ERROR "${side}: exit ${rc}, expected 1 and the fault\n${err}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}.TWIN.csv ${OUT}.GAU.csv RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the runner's trace differs from the twin's: ${OUT}.TWIN.csv, ${OUT}.GAU.csv")
endif()
file(STRINGS ${OUT}.GAU.csv rows REGEX "^2,")
if(NOT rows)
  message(FATAL_ERROR "no row of the update that faulted in ${OUT}.GAU.csv")
endif()
