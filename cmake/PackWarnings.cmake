# Every warning on; the presets make them errors (CMAKE_COMPILE_WARNING_AS_ERROR), and
# --compile-no-warning-as-error lifts that for one build. Sanitizers only on the native test build.
add_compile_options(-Wall -Wextra)

if(WIN32)
  # The host owns the x87 precision; SSE2 arithmetic gives 64-bit results whatever it is.
  add_compile_options(-msse2 -mfpmath=sse)
  add_link_options(-static -static-libgcc -static-libstdc++)
elseif(NOT PACK_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports false positives inside libstdc++ (vector inserts, string concatenation,
  # variants) in optimised builds without sanitizers. The native test build checks the same
  # code with these on.
  add_compile_options(-Wno-maybe-uninitialized -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                      -Wno-restrict)
elseif(PACK_SANITIZE)
  # float-cast-overflow is not part of GCC's "undefined": a real converted to an integer it
  # does not fit is caught too.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
