# The pack's manifest, scripts/dist/manifest.txt: one module a line, "file gauge x y w h px py pw ph
# description" (see that file). pack_manifest_targets(VAR) gives the build target of each module:
# its file name without the extension, in lower case.
set(PACK_MANIFEST ${PROJECT_SOURCE_DIR}/scripts/dist/manifest.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PACK_MANIFEST})

function(pack_manifest_targets var)
  file(STRINGS ${PACK_MANIFEST} lines REGEX "^[ \t]*[^# \t]")
  set(targets "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*([A-Za-z0-9_]+)\\.[A-Za-z]+[ \t]+[a-z0-9_]+([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)[ \t]+[^ \t]")
      message(FATAL_ERROR "${PACK_MANIFEST}: expected: file gauge x y w h px py pw ph description, got: ${line}")
    endif()
    string(TOLOWER ${CMAKE_MATCH_1} target)
    list(APPEND targets ${target})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()
