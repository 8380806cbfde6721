cmake_minimum_required(VERSION 3.25)
# render of a module's other gauge on the real .gau (GAU, run by RUNNER under Wine) draws the
# twin's (TWIN) picture byte for byte, and a gauge the module lacks is the command line's one
# line, exit status 2. PANELSIM is the native panelsim; WORK a folder of this test's own.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(side twin:${TWIN} gau:${GAU})
  string(REGEX MATCH "^([a-z]+):(.*)$" _ "${side}")
  execute_process(COMMAND ${PANELSIM} render ${CMAKE_MATCH_2} --gauge Pair_Lamp --set 354=1 --runner ${RUNNER}
                          -o ${WORK}/${CMAKE_MATCH_1}.png
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "render of ${CMAKE_MATCH_2}'s pair_lamp: exit ${rc}\n${err}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/twin.png ${WORK}/gau.png RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the .gau's pair_lamp is not the twin's picture: ${WORK}/gau.png, ${WORK}/twin.png")
endif()
execute_process(COMMAND ${PANELSIM} render ${GAU} --gauge pair_lamps --runner ${RUNNER} -o ${WORK}/x.png
                RESULT_VARIABLE rc ERROR_VARIABLE err)
set(expected "panelsim: --gauge pair_lamps: ${GAU} holds no gauge pair_lamps (its gauges: pair_face, pair_lamp); write one of them\n")
if(NOT rc EQUAL 2 OR NOT err STREQUAL expected OR EXISTS ${WORK}/x.png)
  message(FATAL_ERROR "a gauge the .gau lacks: exit ${rc}, expected 2\n  got:      ${err}  expected: ${expected}")
endif()
