cmake_minimum_required(VERSION 3.25)
# One table of plans, read as bytes, run by the host of this tree (natively, or panelsim.exe
# under Wine): every host accepts and refuses exactly the same plans, with the same line.
string(ASCII 26 SUB)
string(ASCII 1 SOH)
string(REPEAT "x" 100 LONG)
set(head "panelsim-plan 1\n")
set(G "gauge g broken_none 0 0\n")
# name | plan text after the head | exit status | what stderr says (a regular expression)
set(cases
    "plain|${G}update 2\nframe a\nupdate 1\n|0|^$"
    "crlf|${G}update 2\r\nframe a\r\n|0|^$"
    "frames_rule|${G}frames 2\nupdate 5\nframe b\n|0|^$"
    "end_of_file_byte|${G}update 2\n${SUB}\nupdate 3\n|4|plan.txt:4: control byte 0x1A in the plan"
    "byte_inside_a_line|${G}update 2${SUB}\n|4|plan.txt:3: control byte 0x1A in the plan"
    "double_cr|${G}update 2\r\r\n|4|plan.txt:3: control byte 0xD in the plan"
    "lone_cr|${G}update 2\rupdate 3\n|4|plan.txt:3: control byte 0xD in the plan"
    "control_in_label|${G}frame a${SOH}b\n|4|plan.txt:3: control byte 0x1 in the plan"
    "label_twice|${G}frame a\nupdate 1\nframe a\n|4|plan.txt:5: frame label 'a' is used twice"
    "label_of_the_rule|${G}frames 2\nupdate 4\nframe update_4\n|4|: frame label 'update_4' is also the label of a frame the frames rule takes"
    "too_many_updates|${G}update 100000000\nupdate 1\n|4|plan.txt:4: the plan runs more than 100000000 updates"
    "update_count|${G}update 100000001\n|4|plan.txt:3: bad update count '100000001'"
    "long_word|${G}${LONG}\n|4|plan.txt:3: unknown step 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\\.\\.\\.'$"
    "second_rule|${G}frames 2\nframes 3\n|4|plan.txt:4: a second frames rule"
    # A pick of a gauge the module lacks: the plan's fault at the pick, with the gauge it holds
    # (any byte for the semicolon, which would split the entry).
    "wrong_pick|${G}pick g nope\nupdate 1\n|4|plan.txt:3: gauge g: module [^ ]*broken_none[.a-z]+ holds gauge broken, not nope. write broken$"
    "pick_in_any_case|${G}pick g BROKEN\nupdate 1\n|0|^$"
    # A module that faults inside a routine: one line and status 1, on both hosts.
    "routine_fault|gauge g broken_fault_divide 0 0\nupdate 2\n|1|broken_fault_divide[.a-z]+: the element #3 text routine faulted: divide by zero at 0x"
    "bad_bitmap|gauge g broken_bad_bitmap 0 0\nupdate 2\n|1|broken_bad_bitmap[.a-z]+: element #0 \\(static image\\) names bitmap 100, which cannot be drawn")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 body)
  list(GET parts 2 expected_rc)
  list(GET parts 3 expected)
  set(dir ${WORK}/${name})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/plan.txt "${head}${body}")
  execute_process(COMMAND ${EMULATOR} ${PANELSIM} run ${dir}/plan.txt -o ${dir}/trace.csv --module-dir ${MODULES}
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  string(STRIP "${err}" err)
  if(NOT rc EQUAL expected_rc OR NOT err MATCHES "${expected}")
    message(SEND_ERROR "plan ${name}: exit ${rc}, expected ${expected_rc}; stderr '${err}', expected '${expected}'")
  endif()
endforeach()
