#include "draw/base64.h"

extern "C" {
#include <b64/cencode.h>  // a C header without C++ guards
}

namespace panelsim {

std::string base64(std::string_view bytes) {
  std::string out(bytes.size() * 2 + 16, '\0');
  base64_encodestate state;
  base64_init_encodestate(&state);
  int n = base64_encode_block(bytes.data(), static_cast<int>(bytes.size()), out.data(), &state);
  n += base64_encode_blockend(out.data() + n, &state);
  out.resize(static_cast<std::size_t>(n));
  std::erase(out, '\n');  // the encoder wraps its lines
  return out;
}

}  // namespace panelsim
