# add_gauge_module(TARGET OUTPUT NAME.EXT SOURCES ... RESOURCES file.rc [DEFINES ...])
#
# Builds one gauge module with its own copy of the framework. The .rc file is the single list of
# the gauge's bitmaps: windres compiles it for win32, and the native build embeds the same files
# in a table (framework/native_resources.h) so the stand-in host finds them by identifier.
# Only Linkage and ImportTable are exported (plus GaugeResources in the native twin).
function(add_gauge_module target)
  cmake_parse_arguments(arg "" "OUTPUT;RESOURCES" "SOURCES;DEFINES" ${ARGN})
  string(REGEX MATCH "^(.*)(\\.[^.]+)$" _ ${arg_OUTPUT})
  set(base ${CMAKE_MATCH_1})
  set(ext ${CMAKE_MATCH_2})

  add_library(${target} SHARED ${arg_SOURCES} ${GAUGE_FRAMEWORK_SOURCES})
  target_link_libraries(${target} PRIVATE gauge_framework)
  target_compile_definitions(${target} PRIVATE ${arg_DEFINES})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${base}
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

  get_filename_component(rc ${arg_RESOURCES} ABSOLUTE)
  get_filename_component(rc_dir ${rc} DIRECTORY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rc})
  _gauge_check_bitmaps(${target} ${rc} ${rc_dir})
  if(WIN32)
    target_sources(${target} PRIVATE ${rc})
    # windres does not report the files an .rc reads: a changed bitmap must rebuild it.
    _gauge_rc_bitmaps(${rc} ${rc_dir} bitmaps ids)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${bitmaps}")
    set_target_properties(${target} PROPERTIES SUFFIX ${ext})
    # A plain library, as the simulators' own Windows (98 to XP) load one: the module's own entry
    # routine, no C run time (no thread-storage directory, no start-up callbacks), KERNEL32 alone;
    # libgcc only for the helpers the compiler calls (64-bit division), the framework's own memory
    # routines (framework/freestanding_memory.cpp) where it calls those.
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables)
    target_link_options(${target} PRIVATE -s -Wl,--exclude-all-symbols -Wl,--no-insert-timestamp -nostdlib
                        -nostartfiles -Wl,--entry=_DllMain@12)
    target_link_libraries(${target} PRIVATE gauge_freestanding kernel32 gcc)
    pack_check_binary_tables(NAME ${target}_module_tables FILES $<TARGET_FILE:${target}> EXPORTS ImportTable Linkage)
  else()
    set_target_properties(${target} PROPERTIES SUFFIX ".so")
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
    _gauge_native_resources(${target} ${rc} ${rc_dir})
  endif()
endfunction()

# Before anything is compiled, every bitmap the .rc names must be as the host loads it (8 bits
# per pixel, uncompressed, the size its line states); scripts/check-bitmaps says what to fix.
function(_gauge_check_bitmaps target rc rc_dir)
  _gauge_rc_bitmaps(${rc} ${rc_dir} bitmaps ids)
  # A missing file is the script's to report (make would only say it has no rule for it).
  foreach(file IN LISTS bitmaps)
    if(NOT EXISTS ${file})
      list(REMOVE_ITEM bitmaps ${file})
    endif()
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_bitmaps.checked)
  add_custom_command(OUTPUT ${stamp} COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-bitmaps ${rc} ${stamp}
                     DEPENDS ${rc} ${bitmaps} ${PROJECT_SOURCE_DIR}/scripts/check-bitmaps
                     COMMENT "Checking the bitmaps of ${target}" VERBATIM)
  add_custom_target(${target}_bitmaps DEPENDS ${stamp})
  add_dependencies(${target} ${target}_bitmaps)
endfunction()

# The bitmap files and identifiers of the "ID BITMAP "file"" lines of an .rc file.
function(_gauge_rc_bitmaps rc rc_dir files_var ids_var)
  file(STRINGS ${rc} lines REGEX "^[ \t]*[0-9]+[ \t]+BITMAP[ \t]+\"[^\"]+\"")
  set(files "")
  set(ids "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[ \t]*([0-9]+)[ \t]+BITMAP[ \t]+\"([^\"]+)\"" _ "${line}")
    list(APPEND ids ${CMAKE_MATCH_1})
    get_filename_component(file ${CMAKE_MATCH_2} ABSOLUTE BASE_DIR ${rc_dir})
    list(APPEND files ${file})
  endforeach()
  set(${files_var} ${files} PARENT_SCOPE)
  set(${ids_var} ${ids} PARENT_SCOPE)
endfunction()

# Writes a table of the bitmap data an .rc file lists (framework/native_resources.h), all in
# assembly so the table is constant data.
function(_gauge_native_resources target rc rc_dir)
  _gauge_rc_bitmaps(${rc} ${rc_dir} deps ids)
  set(blobs "")
  set(table "")
  set(index 0)
  foreach(file IN LISTS deps)
    list(GET ids ${index} id)
    set(l gauge_bitmap_${index})
    # Skip the 14-byte file header, as a bitmap resource does.
    string(APPEND blobs "    \".balign 4\\n${l}: .incbin \\\"${file}\\\", 14\\n${l}_end:\\n\"\n")
    string(APPEND table "    \".long ${id}, 0\\n.quad ${l}\\n.long ${l}_end - ${l}, 0\\n\"\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT "// Generated from ${rc}; do not edit.
// The layout is gauge::NativeResource: id, pad, data pointer, size, pad.
asm(\".section .gauge_resources,\\\"a\\\"\\n\"
${blobs}    \".section .data.rel.ro\\n\"
    \".balign 8\\n\"
    \".globl GaugeResources\\n\"
    \".type GaugeResources, @object\\n\"
    \"GaugeResources:\\n\"
${table}    \".long 0, 0\\n.quad 0\\n.long 0, 0\\n\"
    \".text\\n\");
" @ONLY)
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS "${deps}")
endfunction()
