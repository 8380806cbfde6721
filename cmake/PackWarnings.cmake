# Warnings are errors everywhere; sanitizers only on the native test build.
add_compile_options(-Wall -Wextra -Werror)

if(WIN32)
  # The host owns the x87 precision; SSE2 arithmetic gives 64-bit results whatever it is.
  add_compile_options(-msse2 -mfpmath=sse)
  add_link_options(-static -static-libgcc -static-libstdc++)
elseif(PACK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
