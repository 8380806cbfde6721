# The helper's sources, shared by the main build (its tests) and the helper's own build
# (program/). panel_popup_sources(OUT): absolute paths, with pack_fragment.cpp generated in the
# calling directory's build folder from the pack's panel.cfg fragment (filled from the
# manifest), which the helper builds in.
set(PANEL_POPUP_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(PANEL_POPUP_TOP ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(PANEL_POPUP_INCLUDES ${PANEL_POPUP_SOURCE_DIR} ${PANEL_POPUP_TOP}/host ${PANEL_POPUP_TOP}/host/panel_cfg)
# GCC 12's optimisers see an uninitialised std::optional in the reader that is not there (the
# false positive PackWarnings.cmake lists for optimised native builds).
set(PANEL_READER_SOURCE ${PANEL_POPUP_TOP}/host/panel_cfg/panel_config.cpp)
set_source_files_properties(${PANEL_READER_SOURCE} PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)

function(panel_popup_sources out)
  # The fragment as the pack ships it: its gauge lines filled in from the manifest.
  set(dist ${PANEL_POPUP_TOP}/scripts/dist)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dist}/panel.cfg.add.txt ${dist}/manifest.txt)
  execute_process(COMMAND ${PANEL_POPUP_TOP}/scripts/manifest fill ${dist}/panel.cfg.add.txt
                  OUTPUT_VARIABLE PACK_FRAGMENT RESULT_VARIABLE filled ERROR_VARIABLE why)
  if(NOT filled EQUAL 0)
    message(FATAL_ERROR "the pack's panel.cfg fragment: ${why}")
  endif()
  configure_file(${PANEL_POPUP_SOURCE_DIR}/pack_fragment.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/pack_fragment.cpp @ONLY)
  set(sources text_encoding.cpp panel_edit.cpp held_file.cpp panel_popup.cpp)
  list(TRANSFORM sources PREPEND ${PANEL_POPUP_SOURCE_DIR}/)
  set(${out} ${sources} ${CMAKE_CURRENT_BINARY_DIR}/pack_fragment.cpp ${PANEL_READER_SOURCE}
      ${PANEL_POPUP_TOP}/host/panel_cfg/panel_text.cpp ${PANEL_POPUP_TOP}/host/core/excerpt.cpp PARENT_SCOPE)
endfunction()
