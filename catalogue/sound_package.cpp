#include "sound_package.h"

#include <optional>

namespace catalogue {
namespace {

constexpr std::uint16_t PackageKind = 2;
constexpr std::uint16_t EmbeddedFile = 3;

// A cursor over bytes whose every read either succeeds whole or fails, leaving nothing half-read.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t remaining() const { return bytes_.size() - pos_; }

  std::optional<std::uint32_t> u16() {
    if (remaining() < 2) return std::nullopt;
    const std::uint32_t v = bytes_[pos_] | (bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }

  std::optional<std::uint32_t> u32() {
    if (remaining() < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + i];
    pos_ += 4;
    return v;
  }

  std::optional<std::span<const std::uint8_t>> take(std::size_t n) {
    if (remaining() < n) return std::nullopt;
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }

  // Text up to a NUL byte within the remaining bytes; the NUL is consumed.
  std::optional<std::string> text() {
    for (std::size_t i = pos_; i < bytes_.size(); ++i) {
      if (bytes_[i] == 0) {
        std::string out(bytes_.begin() + pos_, bytes_.begin() + i);
        pos_ = i + 1;
        return out;
      }
    }
    return std::nullopt;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

PackageReadResult failure(std::string_view why) { return {false, {}, why}; }

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void put_text(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

}  // namespace

PackageReadResult read_sound_package(std::span<const std::uint8_t> bytes) {
  ByteReader outer(bytes);
  const auto size = outer.u32();
  if (!size) return failure("shorter than its size field");
  if (*size != outer.remaining()) return failure("size field does not match the bytes that follow");

  ByteReader in(*outer.take(*size));
  SoundPackage package;
  const auto kind = in.u16();
  if (!kind || *kind != PackageKind) return failure("not an embedded-file package");
  auto label = in.text();
  if (!label) return failure("label has no terminating NUL");
  auto file_path = in.text();
  if (!file_path) return failure("file path has no terminating NUL");
  const auto reserved = in.u16();
  const auto link = in.u16();
  if (!reserved || !link) return failure("truncated before the link kind");
  if (*link != EmbeddedFile) return failure("not an embedded file");
  const auto temp_size = in.u32();
  if (!temp_size) return failure("truncated before the temporary path size");
  const auto temp = in.take(*temp_size);
  if (!temp) return failure("temporary path size runs past the end");
  if (temp->empty() || temp->back() != 0) return failure("temporary path has no terminating NUL");
  const auto data_size = in.u32();
  if (!data_size) return failure("truncated before the data size");
  const auto data = in.take(*data_size);
  if (!data) return failure("data size runs past the end");
  const auto trailer = in.u16();
  if (!trailer) return failure("truncated trailer");
  if (in.remaining() != 0) return failure("bytes left after the trailer");

  package.label = std::move(*label);
  package.file_path = std::move(*file_path);
  package.temp_path.assign(temp->begin(), temp->end() - 1);
  package.data = *data;
  return {true, std::move(package), {}};
}

std::vector<std::uint8_t> write_sound_package(std::string_view label, std::string_view file_path,
                                              std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> body;
  put16(body, PackageKind);
  put_text(body, label);
  put_text(body, file_path);
  put16(body, 0);
  put16(body, EmbeddedFile);
  put32(body, static_cast<std::uint32_t>(file_path.size() + 1));
  put_text(body, file_path);
  put32(body, static_cast<std::uint32_t>(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  put16(body, 0);

  std::vector<std::uint8_t> out;
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace catalogue
