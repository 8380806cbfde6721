cmake_minimum_required(VERSION 3.25)
# Makes the pack from the 32-bit tree, then runs the native panel picture test's pack and test
# aircraft cases on the pack's own Gauges folder and panel.cfg.add.txt (CRLF), and its modules of
# several gauges on the 32-bit tree's test_pair.gau and test_pair_shared.gau, the .gau files run
# by RUNNER, in a folder of WORK.
if(NOT EXISTS ${TEST})
  message(FATAL_ERROR "${TEST} is missing: build the native preset first (scripts/test does)")
endif()
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env PACK_WIN32_BUILD=${BUILD} ${PACKAGE} ${WORK}/dist
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "package failed: ${err}")
endif()
set(pack ${WORK}/dist/AirlinerGaugePack)
file(MAKE_DIRECTORY ${WORK}/panel_work)  # this tree's own, not the native tree's folder of the same test
execute_process(COMMAND ${CMAKE_COMMAND} -E env PACK_PANEL_WORK=${WORK}/panel_work PACK_PANEL_GAUGES=${pack}/Gauges
                        PACK_PANEL_FRAGMENT=${pack}/panel.cfg.add.txt PACK_TEST_GAUGES=${BUILD}/gauges/test
                        PANELSIM_RUNNER=${RUNNER}
                        ${TEST} --gtest_filter=*PacksFragment*:*SeveralGauges*:Aircraft.* --gtest_brief=1
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "8 tests")
  message(FATAL_ERROR "the pack's panel from its .gau files:\n${out}${err}")
endif()
message(STATUS "every gauge of the pack's panel.cfg lines, of the test aircraft and of modules of two gauges at their places, sharing their storage, drawn from the .gau files")
