/*
 * Converts between a package's bytes and its label, paths and file data. Reading checks the outer
 * size, takes the fields strictly in order and stops with a reason at the first one that is
 * missing or wrong; the package is filled only after the whole input has passed. The data it
 * returns is a view into the input, which must outlive the package.
 */
#include "sound_package.h"

#include "byte_io.h"

namespace catalogue {
namespace {

constexpr std::uint16_t PackageKind = 2;
constexpr std::uint16_t EmbeddedFile = 3;

PackageReadResult failure(std::string_view why) { return {false, {}, why}; }

}  // namespace

PackageReadResult read_sound_package(std::span<const std::uint8_t> bytes) {
  ByteReader outer(bytes);
  const auto size = outer.u32();
  if (!size) return failure("shorter than its size field");
  // The size must match exactly: of 104 bytes, 4 are the field itself, so it has to say 100.
  if (*size != outer.remaining()) return failure("size field does not match the bytes that follow");

  // The result of take can be used untested, since the size was just found equal to what remains.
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
  // The reserved field only has to be present; its value is ignored, as is that of the trailer
  // below.
  if (!reserved || !link) return failure("truncated before the link kind");
  if (*link != EmbeddedFile) return failure("not an embedded file");
  const auto temp_size = in.u32();
  if (!temp_size) return failure("truncated before the temporary path size");
  const auto temp = in.take(*temp_size);
  if (!temp) return failure("temporary path size runs past the end");
  // The empty test must come first, because back() on an empty span is undefined. A size of 1
  // holding just the NUL is accepted and gives an empty path.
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
  // The file path is stored again as the temporary path. Its size includes the NUL, so a path of 8
  // characters gets 9.
  put32(body, static_cast<std::uint32_t>(file_path.size() + 1));
  put_text(body, file_path);
  put32(body, static_cast<std::uint32_t>(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  put16(body, 0);

  // The size goes in front but is known only once the body is complete. Label "a", path "b" and 3
  // data bytes make a body of 25 bytes, so the field says 25 and the result has 29.
  std::vector<std::uint8_t> out;
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace catalogue
