# The radio modules switch off thread notifications in their library entry: the built file
# must import DisableThreadLibraryCalls from KERNEL32.
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed")
endif()
if(NOT dump MATCHES "DLL Name: KERNEL32.dll[^\n]*\n([^D]|D[^L])*DisableThreadLibraryCalls")
  message(FATAL_ERROR "${MODULE} does not import DisableThreadLibraryCalls from KERNEL32")
endif()
message(STATUS "${MODULE}: imports DisableThreadLibraryCalls")
