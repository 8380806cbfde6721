cmake_minimum_required(VERSION 3.25)
# The command itself: info lists the records, render writes a PNG, a bad scenario names its
# line, bad command lines and modules give their exit status.
function(expect_run expected_rc pattern)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  if(NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "${ARGN}: output does not match '${pattern}':\n${out}${err}")
  endif()
endfunction()

expect_run(0 "gauge \"test_instruments\".*#1   needle: bitmap 203.*turn_limit 10.*#4   string.*max_chars 6.*named \"Light\".*area 2: 110,50 20x20, cursor increase, click\\+repeat.*area 3: 136,48"
           ${PANELSIM} info ${INSTRUMENTS})
expect_run(0 "Subcommands:.*render" ${PANELSIM} --help)
expect_run(2 "MODULE is required" ${PANELSIM} info)
expect_run(1 "not_a_module.gau: not a loadable module" ${PANELSIM} info ${NOT_A_MODULE})
file(MAKE_DIRECTORY ${WORK})
file(REMOVE ${WORK}/background.png)
expect_run(0 "" ${PANELSIM} render ${BACKGROUND} --set 61=250 --set Light=1 --updates 3 --click 15,15 -o ${WORK}/background.png)
if(NOT EXISTS ${WORK}/background.png)
  message(FATAL_ERROR "render wrote no PNG")
endif()
expect_run(2 "not VAR=VALUE" ${PANELSIM} render ${BACKGROUND} --set 61 -o ${WORK}/x.png)

# Bad scenarios: file:line: what.
set(bad_scenarios
  "gauges: []|:1: gauges: a list of at least one gauge"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 2, jump: 1}|:4: unknown event 'jump'"
  "gauges:\n  - {name: a}\nset: {61: fast}|:3: value: 'fast' is not a number"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 1, click: {gauge: b, x: 1, y: 1}}|:4: click on unknown gauge b"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 1, fail: {6: maybe}}|:4: failure state must be on or off"
  "gauges:\n  - {name: a\n|:4: end of map flow not found"
  "colour: red\ngauges:\n  - {name: a}|:1: unknown key 'colour'"
  # Times and counts, in every unit, within the plans' limit of 100000000 updates.
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 5e17s, frame: x}|:4: at: '5e17s' at 18 updates per second is more than 100000000 updates"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 1e300s, frame: x}|:4: at: '1e300s' at 18 updates per second is more than"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: nans, frame: x}|:4: at: 'nans' is not a time"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: nan, frame: x}|:4: at: nan is not a whole number from 0 to 100000000"
  "rate: 1e308\ngauges:\n  - {name: a}\ntimeline:\n  - {at: 1s, frame: x}|:5: at: '1s' at 1e"
  "gauges:\n  - {name: a}\nupdates: 5e17s\nframes: 2.5e17s|:3: updates: '5e17s' at 18 updates per second is more than"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 2, click: {gauge: a, x: 1, y: 1, hold: 99999999}}|:4: hold: the press ends past 100000000 updates"
  # One picture per label.
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 1, frame: x}\n  - {at: 2, frame: x}|:5: frame label 'x' is used twice"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 4, frame: update_4}\nframes: 2|:4: frame label 'update_4' is the label of the frame every 2 updates"
  # Quoted input escaped and cut short.
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 1, frame: \"a\\x01b\"}|:4: frame label 'a\\\\x01b' must be one word"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 1, jumpjumpjumpjumpjumpjumpjumpjumpjumpjumpjumpjump: 1}|:4: unknown event 'jumpjumpjumpjumpjumpjumpjumpjumpjumpjump...'")
set(index 0)
foreach(entry IN LISTS bad_scenarios)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 text)
  list(GET parts 1 expected)
  string(REPLACE "\\n" "\n" text "${text}")
  set(file ${WORK}/bad_${index}.yaml)
  file(WRITE ${file} "${text}\n")
  string(REPLACE "." "\\." escaped "${file}${expected}")
  string(REPLACE "[" "\\[" escaped "${escaped}")
  string(REPLACE "]" "\\]" escaped "${escaped}")
  expect_run(4 "${escaped}" ${PANELSIM} replay ${file} -o ${WORK}/bad_out)
  math(EXPR index "${index} + 1")
endforeach()

# Frames every N updates are a rule in the plan, not a list: the longest plan stays small.
file(WRITE ${WORK}/long.yaml "gauges:\n  - {name: a}\nupdates: 100000000\nframes: 1\n")
expect_run(0 "" ${PANELSIM} compile ${WORK}/long.yaml -o ${WORK}/long.plan)
file(SIZE ${WORK}/long.plan long_size)
file(READ ${WORK}/long.plan long_plan)
if(long_size GREATER 200 OR NOT long_plan MATCHES "\nframes 1\n")
  message(FATAL_ERROR "the plan of 100000000 updates with a frame at each is ${long_size} bytes:\n${long_plan}")
endif()

# A panel variable on the command line is a 32-bit whole number, as in a scenario.
foreach(value nan 1e300 4294967296 1.5 -inf)
  expect_run(2 "a panel variable takes a whole number" ${PANELSIM} render ${BACKGROUND} --set Light=${value} -o
             ${WORK}/x.png)
endforeach()
message(STATUS "panelsim command checks passed")
