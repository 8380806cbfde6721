# The helper's sources, shared by the main build (its tests) and the helper's own build
# (program/). panel_popup_sources(OUT): absolute paths, with pack_fragment.cpp generated in the
# calling directory's build folder from the pack's panel.cfg fragment, which it builds in.
set(PANEL_POPUP_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(PANEL_POPUP_TOP ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(PANEL_POPUP_INCLUDES ${PANEL_POPUP_SOURCE_DIR} ${PANEL_POPUP_TOP}/host ${PANEL_POPUP_TOP}/host/panel_cfg)
# GCC 12's optimisers see an uninitialised std::optional in the reader that is not there (the
# false positive PackWarnings.cmake lists for optimised native builds).
set(PANEL_READER_SOURCE ${PANEL_POPUP_TOP}/host/panel_cfg/panel_config.cpp)
set_source_files_properties(${PANEL_READER_SOURCE} PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)

function(panel_popup_sources out)
  set(fragment ${PANEL_POPUP_TOP}/scripts/dist/panel.cfg.add.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fragment})
  file(READ ${fragment} PACK_FRAGMENT)
  configure_file(${PANEL_POPUP_SOURCE_DIR}/pack_fragment.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/pack_fragment.cpp @ONLY)
  set(sources text_encoding.cpp panel_edit.cpp held_file.cpp panel_popup.cpp)
  list(TRANSFORM sources PREPEND ${PANEL_POPUP_SOURCE_DIR}/)
  set(${out} ${sources} ${CMAKE_CURRENT_BINARY_DIR}/pack_fragment.cpp ${PANEL_READER_SOURCE} PARENT_SCOPE)
endfunction()
