# The pack's manifest, scripts/dist/manifest.txt: one module a line, "file gauge x y w h px py pw ph
# description" (see that file). pack_manifest_targets(VAR) gives the build target of each module:
# its file name without the extension, in lower case.
set(PACK_MANIFEST ${PROJECT_SOURCE_DIR}/scripts/dist/manifest.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PACK_MANIFEST})

function(pack_manifest_targets var)
  pack_manifest_modules(modules)
  set(targets "")
  foreach(module IN LISTS modules)
    string(TOLOWER ${module} target)
    list(APPEND targets ${target})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

# pack_manifest_modules(VAR): each module's name as a panel.cfg line writes it, its file name
# without the extension, in the file's own case.
function(pack_manifest_modules var)
  file(STRINGS ${PACK_MANIFEST} lines REGEX "^[ \t]*[^# \t]")
  set(modules "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*([A-Za-z0-9_]+)\\.[A-Za-z]+[ \t]+[a-z0-9_]+([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)([ \t]+-?[0-9]+)[ \t]+[^ \t]")
      message(FATAL_ERROR "${PACK_MANIFEST}: expected: file gauge x y w h px py pw ph description, got: ${line}")
    endif()
    list(APPEND modules ${CMAKE_MATCH_1})
  endforeach()
  set(${var} ${modules} PARENT_SCOPE)
endfunction()
