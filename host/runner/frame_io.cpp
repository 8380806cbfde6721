/*
 * Reads and writes messages on C streams, each frame read being a four-byte header that gives the
 * body's length, then the body.
 */
#include "runner/frame_io.h"

#include <vector>

namespace panelsim::runner {

std::optional<Message> read_frame(std::FILE* in, std::vector<std::uint8_t>& body) {
  std::uint8_t header[4];
  const std::size_t got = std::fread(header, 1, sizeof header, in);
  if (got == 0) return std::nullopt;
  if (got != sizeof header) throw ProtocolError("the stream ends inside a message length");
  const std::uint32_t size = frame_length(header);
  // The buffer only grows, so it can be longer than this frame; decode is therefore given `size`,
  // not body.size().
  if (body.size() < size) body.resize(size);
  if (std::fread(body.data(), 1, size, in) != size) throw ProtocolError("the stream ends inside a message");
  return decode(body.data(), size);
}

bool write_frame(std::FILE* out, const Message& message) { return write_frame(out, encode(message)); }

bool write_frame(std::FILE* out, std::span<const std::uint8_t> frame) {
  return std::fwrite(frame.data(), 1, frame.size(), out) == frame.size() && std::fflush(out) == 0;
}

}  // namespace panelsim::runner
