#include "runner/frame_io.h"

#include <vector>

namespace panelsim::runner {

std::optional<Message> read_frame(std::FILE* in) {
  std::uint8_t header[4];
  const std::size_t got = std::fread(header, 1, sizeof header, in);
  if (got == 0) return std::nullopt;
  if (got != sizeof header) throw ProtocolError("the stream ends inside a message length");
  std::vector<std::uint8_t> body(frame_length(header));
  if (std::fread(body.data(), 1, body.size(), in) != body.size())
    throw ProtocolError("the stream ends inside a message");
  return decode(body.data(), body.size());
}

bool write_frame(std::FILE* out, const Message& message) { return write_frame(out, encode(message)); }

bool write_frame(std::FILE* out, std::span<const std::uint8_t> frame) {
  return std::fwrite(frame.data(), 1, frame.size(), out) == frame.size() && std::fflush(out) == 0;
}

}  // namespace panelsim::runner
