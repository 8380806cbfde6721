// Frames over C streams, for the runner's end of the pipes (its stdin and stdout).
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "runner/protocol.h"

namespace panelsim::runner {

// The next message; nothing at a clean end of the stream (before a frame's first byte).
// ProtocolError for a frame cut short or one that is not a message.
// `body` holds the frame's bytes, kept from one frame to the next so that they are not
// allocated again each time.
std::optional<Message> read_frame(std::FILE* in, std::vector<std::uint8_t>& body);
// Writes and flushes one frame; false when the stream is gone.
bool write_frame(std::FILE* out, const Message& message);
bool write_frame(std::FILE* out, std::span<const std::uint8_t> frame);

}  // namespace panelsim::runner
