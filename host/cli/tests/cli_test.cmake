cmake_minimum_required(VERSION 3.25)
# The command itself: info lists the records, render writes a PNG, replay writes its folder;
# every bad input gets one line that says what and where, and its exit status.
function(expect_run expected_rc pattern)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err WORKING_DIRECTORY ${WORK})
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  if(NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "${ARGN}: output does not match '${pattern}':\n${out}${err}")
  endif()
endfunction()

# The command's stderr must be exactly `message` (one line) and its status `expected_rc`.
function(expect_error expected_rc message)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err WORKING_DIRECTORY ${WORK})
  if(NOT rc EQUAL expected_rc OR NOT err STREQUAL "${message}\n")
    message(FATAL_ERROR "${ARGN}:\n  exit ${rc}, expected ${expected_rc}\n  got:      ${err}  expected: ${message}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(instruments_file ${INSTRUMENTS} NAME)
file(COPY ${INSTRUMENTS} DESTINATION ${WORK})
get_filename_component(pair_file ${PAIR} NAME)
file(COPY ${PAIR} DESTINATION ${WORK})

expect_run(0 "gauge \"test_instruments\".*#1   needle: bitmap 203.*turn_limit 10.*#4   string.*max_chars 6.*named \"Light\".*area 2: 110,50 20x20, cursor increase, click\\+repeat.*area 3: 136,48"
           ${PANELSIM} info ${INSTRUMENTS})
# Every variable the gauge reads, its elements' sources among them.
expect_run(0 "reads.*\n  24 \\(nav1_active: NAV 1 active frequency, MHz\; by token a BCD code\\): element #4 source\n  61 \\(airspeed[^\n]*: element #1 source\n  62: element #2 y source\n  354 \\(marker[^\n]*: element #3 source\n  named \"Light\": bound by name\n"
           ${PANELSIM} info ${INSTRUMENTS})
expect_run(0 "Subcommands:.*render" ${PANELSIM} --help)
expect_run(0 "^panelsim [0-9]+\\.[0-9]+" ${PANELSIM} --version)
expect_run(2 "^panelsim: MODULE is required \\(panelsim info --help\\)\n$" ${PANELSIM} info)
expect_run(2 "^panelsim: no command rendr \\(did you mean render\\?\\)\; the commands are info, render" ${PANELSIM} rendr x)
expect_run(2 "^panelsim: The following argument was not expected: --sett \\(panelsim render --help\\)\n$" ${PANELSIM} render x -o x.png --sett)
expect_run(1 "not_a_module.gau: not a loadable module" ${PANELSIM} info ${NOT_A_MODULE})
expect_run(1 "^nosuch.GAU: there is no such file\n$" ${PANELSIM} render nosuch.GAU -o x.png)
# A bare file name in the current folder is that file (the loader alone would search its path).
expect_run(0 "gauge \"test_instruments\"" ${PANELSIM} info ${instruments_file})
# Each failure code the elements list, with what they do while it is active.
expect_run(0 "failures its elements list, and what they do while one is active:\n  code 1: frozen: 1 string \\(#4\\)\n  code 3: blanked: 1 moving image, 1 needle \\(#1-#2\\)\n  code 6: frozen: 1 moving image, 1 needle \\(#1-#2\\)\nmouse areas"
           ${PANELSIM} info ${INSTRUMENTS})

# render prints nothing and writes the gauge's picture: a PNG of the gauge's size, the same for
# the same command, another where a variable it draws differs (the marker lamp lit).
function(expect_png file width height)
  if(NOT EXISTS ${WORK}/${file})
    message(FATAL_ERROR "render wrote no ${file}")
  endif()
  file(READ ${WORK}/${file} head LIMIT 24 HEX)
  math(EXPR size "(${width} << 32) | ${height}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" size "${size}")
  string(LENGTH "${size}" digits)
  math(EXPR pad "16 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  if(NOT head STREQUAL "89504e470d0a1a0a0000000d49484452${zeros}${size}")
    message(FATAL_ERROR "${file} is not a ${width} x ${height} PNG: ${head}")
  endif()
endfunction()
expect_run(0 "^$" ${PANELSIM} render ${BACKGROUND} --set 61=250 --set Light=1 --updates 3 --click 15,15 -o background.png)
expect_png(background.png 120 90)
foreach(run dark:0 dark_again:0 lit:1)
  string(REPLACE ":" ";" run "${run}")
  list(GET run 0 name)
  list(GET run 1 marker)
  expect_run(0 "^$" ${PANELSIM} render ${INSTRUMENTS} --set 354=${marker} --updates 3 -o ${name}.png)
  expect_png(${name}.png 160 120)
  file(SHA256 ${WORK}/${name}.png ${name})
endforeach()
if(NOT dark STREQUAL dark_again OR dark STREQUAL lit)
  message(FATAL_ERROR "render's pictures: the same command drew another picture, or the lit lamp none of its own")
endif()
# A module of two gauges: its first, or the one --gauge names in any case.
expect_run(0 "^$" ${PANELSIM} render ${pair_file} -o pair.png)
expect_png(pair.png 160 120)
expect_run(0 "^$" ${PANELSIM} render ${pair_file} --gauge PAIR_LAMP --set 354=1 -o pair_lamp.png)
expect_png(pair_lamp.png 120 90)

# Bad command lines: the exact line and status. Arguments are separated by '|'.
set(gauge test_instruments)
set(bad_commands
  "2|render ${instruments_file} --set 61 -o x.png|panelsim: --set: '61' is not VAR=VALUE"
  "2|render ${instruments_file} --set airspeed=250 --set light=1 -o x.png|panelsim: --set light=1: no gauge reads a variable named light (did you mean Light?)\; they read 24 (nav1_active: NAV 1 active frequency, MHz\; by token a BCD code), 61 (airspeed: indicated airspeed, kt), 62, 354 (marker: marker beacon received (0 none, 1 outer, 2 middle, 3 inner)), panel variable Light"
  "2|render ${instruments_file} --set 9999=1 -o x.png|panelsim: --set 9999=1: no gauge reads 9999\; they read 24 (nav1_active: NAV 1 active frequency, MHz\; by token a BCD code), 61 (airspeed: indicated airspeed, kt), 62, 354 (marker: marker beacon received (0 none, 1 outer, 2 middle, 3 inner)), panel variable Light"
  "2|render ${instruments_file} --set 24=110.5 -o x.png|panelsim: --set 24=110.5: 24 (nav1_active: NAV 1 active frequency, MHz\; by token a BCD code) holds a frequency code, not 110.5: write 110.50 MHz as 0x1050"
  "2|render ${instruments_file} --set 24=0x1A00 -o x.png|panelsim: --set 24=0x1A00: 24 (nav1_active: NAV 1 active frequency, MHz\; by token a BCD code) holds a frequency code, not 0x1A00: four BCD digits, 0x1170 for 111.70 MHz"
  "2|render ${instruments_file} --set 354=1.5 -o x.png|panelsim: --set 354=1.5: 354 (marker: marker beacon received (0 none, 1 outer, 2 middle, 3 inner)) holds a whole number (-2147483648 to 4294967295), not 1.5"
  "2|render ${instruments_file} --set nav1_active=99.99 -o x.png|panelsim: --set nav1_active=99.99: nav1_active takes 108.00 to 117.95 MHz in steps of 0.05, not 99.99"
  "2|render ${instruments_file} --set nav1_active=110.33 -o x.png|panelsim: --set nav1_active=110.33: nav1_active takes 108.00 to 117.95 MHz in steps of 0.05, not 110.33"
  "2|render ${instruments_file} --set marker=7 -o x.png|panelsim: --set marker=7: marker takes 0 to 3 in steps of 1, not 7"
  "2|render ${instruments_file} --set Light=1e20 -o x.png|panelsim: --set Light=1e20: panel variable Light holds a 32-bit whole number (-2147483648 to 2147483647), not 1e+20"
  "2|render ${instruments_file} --set Light=-2147483649 -o x.png|panelsim: --set Light=-2147483649: panel variable Light holds a 32-bit whole number (-2147483648 to 2147483647), not -2147483649"
  "2|render ${instruments_file} --click 160,5 -o x.png|panelsim: --click 160,5: a click at 160,5 lies outside gauge test_instruments's picture (0,0 to 159,119)"
  "2|render ${pair_file} --gauge pair_lamps -o x.png|panelsim: --gauge pair_lamps: ${pair_file} holds no gauge pair_lamps (its gauges: pair_face, pair_lamp)\; write one of them"
  "2|render ${instruments_file} --gauge dial -o x.png|panelsim: --gauge dial: ${instruments_file} holds gauge test_instruments, not dial\; write test_instruments"
  "2|render ${pair_file} --gauge pair_lamp --click 120,5 -o x.png|panelsim: --click 120,5: a click at 120,5 lies outside gauge pair_lamp's picture (0,0 to 119,89)"
  "2|render ${instruments_file} -o x.jpg|panelsim: x.jpg: render writes PNG pictures only\; name the file .png"
  "5|render ${instruments_file} -o no-such-folder/x.png|no-such-folder/x.png: cannot write: No such file or directory"
  "4|panel ${instruments_file} -o x.png|${instruments_file}:1: a gauge module, not a panel.cfg\; panelsim info, render and live take a module"
  "4|check ${PE_MODULE}|${PE_MODULE}:1: a gauge module, not a panel.cfg\; panelsim info, render and live take a module"
  "1|info ${PE_MODULE} --runner no-such-runner.exe|${PE_MODULE}: no runner for 32-bit modules: no-such-runner.exe (from --runner) is not a file")
foreach(entry IN LISTS bad_commands)
  string(REGEX MATCH "^([0-9]+)\\|([^|]*)\\|(.*)$" _ "${entry}")
  set(rc ${CMAKE_MATCH_1})
  set(expected "${CMAKE_MATCH_3}")
  separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_2}")
  expect_error(${rc} "${expected}" ${PANELSIM} ${args})
  if(EXISTS ${WORK}/x.png OR EXISTS ${WORK}/x.jpg)
    message(FATAL_ERROR "${CMAKE_MATCH_2}: wrote a picture though refused")
  endif()
endforeach()

# Bad scenarios: file:line:column: what, and exit 4 (1 for a module that is not there).
set(g "gauges:\n  - {name: inst, module: test_instruments}\n")
set(bad_scenarios
  "4|gauges: []|:1:9: gauges: a list of at least one gauge"
  "4|${g}timeline:\n  - {at: 2, jump: 1}|:4:13: unknown key 'jump' in an event (its keys: at, set, click, fail, brightness, frame, reload, remove)"
  "4|${g}set: {61: fast}|:3:11: value: 'fast' is not a number"
  "4|${g}timeline:\n  - {at: 1, click: {gauge: b, x: 1, y: 1}}|:4:28: click on unknown gauge b\; the gauges are inst"
  "4|${g}timeline:\n  - {at: 1, reload: b}|:4:21: reload of unknown gauge b\; the gauges are inst"
  "4|${g}timeline:\n  - {at: 1, remove: b}|:4:21: remove of unknown gauge b\; the gauges are inst"
  "4|${g}timeline:\n  - {at: 1, remove: inst}\n  - {at: 2, click: {gauge: inst, x: 1, y: 1}}|:5:20: no gauge named inst on the panel: a remove took it off"
  "4|gauges:\n  - {name: a, module: \" m.so\"}|:2:23: module ' m.so' must be a file name or path that neither begins nor ends with a space"
  "4|${g}timeline:\n  - {at: 1, fail: {6: maybe}}|:4:23: failure state must be on or off"
  "4|gauges:\n  - {name: a\n|:4:1: end of map flow not found"
  "4|${g}gauges: []|:3:1: key 'gauges' given twice in one mapping (first at line 1)"
  "4|${g}set: {61: 1, 61: 2}|:3:14: key '61' given twice in one mapping (first at line 3)"
  "4|${g}---\nupdates: 5|:3:1: a second YAML document: a scenario is one (the lines from its '---' on are not read)"
  "4|gauges: {{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{|:1:41: nested deeper than 32 levels: no scenario needs that many"
  "4|colour: red\n${g}|:1:1: unknown key 'colour' in a scenario (its keys: rate, size, gauges, panel, window, set, timeline, updates, frames)"
  "4|hodl: 3\n${g}|:1:1: unknown key 'hodl' in a scenario (its keys: rate, size, gauges, panel, window, set, timeline, updates, frames)"
  "4|gauges:\n  - {name: inst, modul: test_instruments}|:2:18: unknown key 'modul' in a gauge (its keys: name, module, gauge, at)"
  "4|${g}timeline:\n  - {at: 1, click: {gauge: inst, x: 1, yy: 1}}|:4:40: unknown key 'yy' in a click (its keys: gauge, x, y, hold)"
  "4|gauges:\n  - {module: test_instruments}|:2:5: a gauge needs 'name'"
  "4|gauges:\n  - {name: inst, module: test_instruments, gauge: dial}|:2:51: gauge inst: module test_instruments.so holds gauge test_instruments, not dial\; write test_instruments"
  "4|${g}timeline:\n  - {at: 1, fail: {99: on}}|:4:20: no element lists failure code 99\; the gauges' elements list 1, 3, 6"
  "4|${g}set: {Ligth: 1}|:3:7: no gauge reads a variable named Ligth (did you mean Light?)\; they read 24 (nav1_active: NAV 1 active frequency, MHz\; by token a BCD code), 61 (airspeed: indicated airspeed, kt), 62, 354 (marker: marker beacon received (0 none, 1 outer, 2 middle, 3 inner)), panel variable Light"
  "4|${g}set: {mach: 0.5}|:3:7: no gauge reads 64 (mach: Mach number, Mach\; by token 20480 per Mach)\; they read 24 (nav1_active: NAV 1 active frequency, MHz\; by token a BCD code), 61 (airspeed: indicated airspeed, kt), 62, 354 (marker: marker beacon received (0 none, 1 outer, 2 middle, 3 inner)), panel variable Light"
  "4|${g}set: {mach: 8192}|:3:7: mach takes 0 to 2 Mach, not 8192"
  "4|${g}set: {marker: 1.5}|:3:7: marker takes 0 to 3 in steps of 1, not 1.5"
  "4|${g}set: {24: 110.5}|:3:7: 24 (nav1_active: NAV 1 active frequency, MHz\; by token a BCD code) holds a frequency code, not 110.5: write 110.50 MHz as 0x1050"
  "4|${g}set: {Light: 1e20}|:3:7: panel variable Light holds a 32-bit whole number (-2147483648 to 2147483647), not 1e+20"
  "4|${g}timeline:\n  - {at: 1, click: {gauge: inst, x: -1, y: 5}}|:4:20: a click at -1,5 lies outside gauge inst's picture (0,0 to 159,119)"
  "4|size: [100, 200]\n${g}|:3:26: gauge inst (160x120 at 0,0) lies outside the panel's size 100x200"
  "4|size: [100000, 100000]\n${g}|:1:7: size: 100000 x 100000 is past the 16384 pixels a side the host draws"
  "4|${g}timeline:\n  - {at: 2, click: {gauge: inst, x: 1, y: 1, hold: 99999999}}|:4:52: hold: 99999999 updates is past the 3600 s a press may be held (64800 updates at 18 per second)"
  "1|gauges:\n  - {name: inst, module: test_instrumentz}|:2:26: no module test_instrumentz: looked for test_instrumentz, test_instrumentz.so, test_instrumentz.gau in no-such-folder, . (give its folder with --module-dir, or its file with --module test_instrumentz=PATH)")

# Times, counts, labels and quoted input: the start of the line (its column: @).
set(bad_scenario_starts
  # Times and counts, in every unit, within the plans' limit of 100000000 updates.
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 5e17s, frame: x}|:4:@: at: '5e17s' at 18 updates per second is more than 100000000 updates"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 1e300s, frame: x}|:4:@: at: '1e300s' at 18 updates per second is more than"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: nans, frame: x}|:4:@: at: 'nans' is not a time"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: nan, frame: x}|:4:@: at: nan is not a whole number from 0 to 100000000"
  "rate: 1e308\ngauges:\n  - {name: a}\ntimeline:\n  - {at: 1s, frame: x}|:5:@: at: '1s' at 1e"
  "gauges:\n  - {name: a}\nupdates: 5e17s\nframes: 2.5e17s|:3:@: updates: '5e17s' at 18 updates per second is more than"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 99999990, click: {gauge: a, x: 1, y: 1, hold: 20}}|:4:@: hold: the press ends past 100000000 updates"
  # One picture per label.
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 1, frame: x}\n  - {at: 2, frame: x}|:5:@: frame label 'x' is used twice"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 4, frame: update_4}\nframes: 2|:4:@: frame label 'update_4' is the label of the frame every 2 updates"
  # Quoted input escaped and cut short.
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 1, frame: \"a\\x01b\"}|:4:@: frame label 'a\\\\x01b' must be one word"
  "gauges:\n  - {name: a}\ntimeline:\n  - {at: 1, jumpjumpjumpjumpjumpjumpjumpjumpjumpjumpjumpjump: 1}|:4:@: unknown key 'jumpjumpjumpjumpjumpjumpjumpjumpjumpjump...' in an event")
set(index 0)
foreach(entry IN LISTS bad_scenarios)
  string(REGEX MATCH "^([0-9]+)\\|([^|]*)\\|(.*)$" _ "${entry}")
  set(rc ${CMAKE_MATCH_1})
  set(expected "${CMAKE_MATCH_3}")
  string(REPLACE "\\n" "\n" text "${CMAKE_MATCH_2}")
  set(file bad_${index}.yaml)
  file(WRITE ${WORK}/${file} "${text}\n")
  # The module is the copy beside the scenarios: a scenario's own folder is searched last.
  expect_error(${rc} "${file}${expected}" ${PANELSIM} replay ${file} -o bad_out --module-dir no-such-folder)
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

# Scenarios compiled: what the plan must hold (or, after !, must not). A variable by name takes
# its unit, by token the host's own value; a click is one press, a hold lasts its time, and the
# plan carries the hold delay at the scenario's rate (half a second: 18 updates at 36 a second,
# left out at the default 9).
set(compiled_plans
  "set: {mach: 0.6, nav1_active: 110.30, max_airspeed: 350, marker: 2, 65: -1200, 27: 0x1170}|\nset 64 12288\nset 24 4144\nset 63 44800\nset 354 2\nset 65 -1200\nset 27 4464\n"
  "rate: 36\ntimeline:\n  - {at: 1, click: {gauge: a, x: 1, y: 2}}\n  - {at: 2, click: {gauge: a, x: 3, y: 4, hold: 1.5s}}|\nhold-delay 18\nupdate 1\npress a 1 2\nrelease\nupdate 1\npress a 3 4\nupdate 54\nrelease\n$"
  "timeline:\n  - {at: 1, click: {gauge: a, x: 1, y: 2}}|!hold-delay")
set(index 0)
foreach(entry IN LISTS compiled_plans)
  string(REGEX MATCH "^([^|]*)\\|(!?)(.*)$" _ "${entry}")
  string(REPLACE "\\n" "\n" text "gauges:\n  - {name: a}\n${CMAKE_MATCH_1}\n")
  set(negated "${CMAKE_MATCH_2}")
  set(pattern "${CMAKE_MATCH_3}")
  file(WRITE ${WORK}/compiled_${index}.yaml "${text}")
  expect_run(0 "" ${PANELSIM} compile ${WORK}/compiled_${index}.yaml -o ${WORK}/compiled_${index}.plan)
  file(READ ${WORK}/compiled_${index}.plan plan)
  if((negated AND plan MATCHES "${pattern}") OR (NOT negated AND NOT plan MATCHES "${pattern}"))
    message(FATAL_ERROR "compiled_${index}.yaml: the plan ${negated}matches '${pattern}' wrongly:\n${plan}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()

# A panel variable on the command line is a 32-bit whole number, as in a scenario.
foreach(value nan 1e300 4294967296 1.5 -inf)
  expect_run(2 "panel variable Light holds a 32-bit whole number" ${PANELSIM} render ${BACKGROUND} --set Light=${value} -o
             ${WORK}/x.png)
endforeach()

foreach(entry IN LISTS bad_scenario_starts)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 text)
  list(GET parts 1 expected)
  string(REPLACE "\\n" "\n" text "${text}")
  set(file bad_${index}.yaml)
  file(WRITE ${WORK}/${file} "${text}\n")
  string(REPLACE "." "\\." escaped "${file}${expected}")
  string(REPLACE "[" "\\[" escaped "${escaped}")
  string(REPLACE "]" "\\]" escaped "${escaped}")
  string(REPLACE "@" "[0-9]+" escaped "${escaped}")
  expect_run(4 "^${escaped}" ${PANELSIM} replay ${file} -o bad_out)
  math(EXPR index "${index} + 1")
endforeach()

# A replay into a folder of an earlier run replaces that run's outputs and nothing else.
file(WRITE ${WORK}/good.yaml "${g}timeline:\n  - {at: 1, click: {gauge: inst, x: 140, y: 60}}\n  - {at: 2, click: {gauge: inst, x: 1, y: 1}}\n  - {at: 3, frame: swapped}\nupdates: 12\nframes: 4\n")
file(MAKE_DIRECTORY ${WORK}/again/frames)
file(WRITE ${WORK}/again/frames/0009_update_99.png "an earlier run's frame")
file(WRITE ${WORK}/again/frames/mine.png "not the replay's")
file(WRITE ${WORK}/again/notes.txt "not the replay's")
file(WRITE ${WORK}/again/trace.csv "an earlier trace")
expect_run(0 "^replay: 12 updates, 4 frames, 1 key events, 1 misses, [0-9.]+ s -> again\n$"
           ${PANELSIM} replay good.yaml -o again)
file(GLOB frames RELATIVE ${WORK}/again/frames ${WORK}/again/frames/*)
list(SORT frames)
if(NOT frames STREQUAL "0001_swapped.png;0002_update_4.png;0003_update_8.png;0004_update_12.png;mine.png")
  message(FATAL_ERROR "frames after a second replay: ${frames}")
endif()
# The sheet has a cell for each of the 4 frames, the rule's among them: 4 columns of 200 pixels
# and their gaps (PNG width, bytes 16 to 19).
file(READ ${WORK}/again/contact_sheet.png sheet_width OFFSET 16 LIMIT 4 HEX)
if(NOT sheet_width STREQUAL "00000348")
  message(FATAL_ERROR "the contact sheet of 4 frames is 0x${sheet_width} pixels wide, not 840")
endif()
file(READ ${WORK}/again/trace.csv trace)
if(NOT EXISTS ${WORK}/again/notes.txt OR NOT trace MATCHES "^update,gauge,")
  message(FATAL_ERROR "the replay touched what it had not written, or kept the earlier trace")
endif()
# A frames folder that is a link stays one, with the frames in the folder it leads to.
file(MAKE_DIRECTORY ${WORK}/linked ${WORK}/linked_frames)
file(CREATE_LINK ${WORK}/linked_frames ${WORK}/linked/frames SYMBOLIC)
expect_run(0 "-> linked\n$" ${PANELSIM} replay good.yaml -o linked)
expect_run(0 "-> linked\n$" ${PANELSIM} replay good.yaml -o linked)
file(GLOB linked RELATIVE ${WORK}/linked_frames ${WORK}/linked_frames/*)
list(SORT linked)
if(NOT IS_SYMLINK ${WORK}/linked/frames OR NOT linked STREQUAL "0001_swapped.png;0002_update_4.png;0003_update_8.png;0004_update_12.png")
  message(FATAL_ERROR "a linked frames folder after two replays: ${linked}")
endif()
# A replay that fails partway leaves the earlier replay's outputs as they were, and no
# folder of its own; one a killed replay left (its process gone) goes at the next start.
file(MAKE_DIRECTORY ${WORK}/again/.replay-2147483647-killed)
file(WRITE ${WORK}/fails_late.yaml "${g}timeline:\n  - {at: 1, remove: inst}\n  - {at: 2, click: {gauge: inst, x: 1, y: 1}}\n")
expect_run(4 "no gauge named inst on the panel" ${PANELSIM} replay fails_late.yaml -o again)
file(GLOB frames_after RELATIVE ${WORK}/again/frames ${WORK}/again/frames/*)
list(SORT frames_after)
file(GLOB work_left ${WORK}/again/.replay-*)
file(READ ${WORK}/again/plan.txt plan_after)
if(NOT frames_after STREQUAL frames OR work_left OR NOT plan_after MATCHES "\nframes 4\n")
  message(FATAL_ERROR "a failed replay changed the earlier one: frames ${frames_after}, left ${work_left}")
endif()
# --frames N takes a frame every N updates in place of the scenario's frames: (a recording's
# replay with more pictures or fewer).
expect_run(0 "^replay: 12 updates, 3 frames, " ${PANELSIM} replay good.yaml -o every6 --frames 6)
file(GLOB every6_frames RELATIVE ${WORK}/every6/frames ${WORK}/every6/frames/*)
list(SORT every6_frames)
if(NOT every6_frames STREQUAL "0001_swapped.png;0002_update_6.png;0003_update_12.png")
  message(FATAL_ERROR "frames of --frames 6: ${every6_frames}")
endif()
# By default a visible row only when an element's visibility changes; --every-visible: a row
# for each of the 5 elements after each of the 12 updates.
expect_run(0 "" ${PANELSIM} replay good.yaml -o every --every-visible)
foreach(dir again every)
  file(STRINGS ${WORK}/${dir}/trace.csv rows REGEX ",visible,")
  list(LENGTH rows visible_${dir})
endforeach()
if(NOT visible_every EQUAL 60 OR NOT visible_again LESS 20)
  message(FATAL_ERROR "visible rows: ${visible_again} by default (changes only), ${visible_every} with --every-visible")
endif()

# Outputs that cannot be written, and a module missing: the plan's or the scenario's own line.
file(WRITE ${WORK}/live_missing.yaml "gauges:\n  - {name: inst, module: test_instrumentz}\n")
# Inputs that are no regular file, or too large a picture: one line each, before any is read.
execute_process(COMMAND mkfifo ${WORK}/fifo.yaml)
file(CREATE_LINK /dev/zero ${WORK}/zero.cfg SYMBOLIC)
file(WRITE ${WORK}/huge.cfg "[Window00]\nsize_mm=1048576,1048576\n")
set(bad_outputs
  "4|replay fifo.yaml -o fifo_out|fifo.yaml: the scenario must be a regular file, not a pipe"
  "4|panel zero.cfg -o x.png|zero.cfg: the panel.cfg must be a regular file, not a device"
  "4|panel huge.cfg -o x.png|huge.cfg:2: size_mm 1048576 is past the 16384 pixels a side the host draws"
  "5|compile good.yaml -o no-such-folder/plan.txt|no-such-folder/plan.txt: cannot write: No such file or directory"
  "5|run again/plan.txt -o no-such-folder/trace.csv|no-such-folder/trace.csv: cannot write: No such file or directory"
  "5|replay good.yaml -o good.yaml|good.yaml/frames: cannot make the folder: Not a directory"
  "2|panel good.yaml -o panel.jpg|panelsim: panel.jpg: panel writes PNG pictures only\; name the file .png"
  "1|run again/plan.txt -o trace.csv|again/plan.txt:2: no module test_instruments: looked for test_instruments, test_instruments.so, test_instruments.gau in again (give its folder with --module-dir, or its file with --module test_instruments=PATH)"
  "1|live live_missing.yaml --module-dir no-such-folder|live_missing.yaml:2:26: no module test_instrumentz: looked for test_instrumentz, test_instrumentz.so, test_instrumentz.gau in no-such-folder, . (give its folder with --module-dir, or its file with --module test_instrumentz=PATH)"
  "1|live test_instrumentz|no module test_instrumentz: looked for test_instrumentz, test_instrumentz.so, test_instrumentz.gau in . (give its folder with --module-dir, or its file with --module test_instrumentz=PATH)"
  "1|live no-such-folder/nav1.GAU|no-such-folder/nav1.GAU: there is no such file"
  "2|live ${instruments_file} --listen 192.0.2.1|192.0.2.1: cannot listen there: not an address of this machine (--listen takes one of its own\; the default is 127.0.0.1)"
  "2|live ${instruments_file} --listen 192.0.2.1 --port 8080|192.0.2.1:8080: cannot listen there: another program holds the port, or the address is not this machine's (without --port a free port is taken)")
foreach(entry IN LISTS bad_outputs)
  string(REGEX MATCH "^([0-9]+)\\|([^|]*)\\|(.*)$" _ "${entry}")
  separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_2}")
  expect_error(${CMAKE_MATCH_1} "${CMAKE_MATCH_3}" ${PANELSIM} ${args})
endforeach()
message(STATUS "panelsim command checks passed")
