/*
 * Builds and checks the small streams that sit beside a package in an embedded object's storage.
 * The writers append fields in stream order to a fresh byte vector; the readers take them back in
 * that order through a ByteReader and test each group before using it. Failures come back as a
 * text and not as an exception. No state is kept between calls, and a presentation that was read
 * points into the caller's bytes, so those must outlive it.
 */
#include "object_streams.h"

#include "byte_io.h"

namespace catalogue {
namespace {

constexpr std::uint32_t OleVersion = 0x02000001;
constexpr std::uint32_t LinkedFlag = 1;
constexpr std::size_t OleHeaderSize = 20;

constexpr std::uint32_t CompObjVersion = 0xFFFE0001;  // version 1, byte order mark FFFE
constexpr std::uint32_t CompObjWindowsVersion = 0x00000A03;
constexpr std::uint32_t UnicodeMarker = 0x71B239F4;

constexpr std::uint32_t StandardFormat = 0xFFFFFFFF;  // a clipboard format number follows
constexpr std::uint32_t MetafilePicture = 3;          // CF_METAFILEPICT
constexpr std::uint32_t NoTargetDevice = 4;           // only the size field itself
constexpr std::uint32_t ContentAspect = 1;            // DVASPECT_CONTENT
constexpr std::uint32_t AnyIndex = 0xFFFFFFFF;

// The length counts the NUL that ends the text: "Package" has 7 characters and is stored with
// length 8.
void put_prefixed_text(std::vector<std::uint8_t>& out, std::string_view text) {
  put32(out, static_cast<std::uint32_t>(text.size() + 1));
  put_text(out, text);
}

PresentationReadResult failure(std::string_view why) { return {false, {}, why}; }

}  // namespace

// The version and four zero fields of 4 bytes make 20 bytes, the OleHeaderSize that
// check_ole_header asks for.
std::vector<std::uint8_t> write_ole_header() {
  std::vector<std::uint8_t> out;
  put32(out, OleVersion);
  for (int field = 0; field < 4; ++field) put32(out, 0);  // embedded; no update option, moniker
  return out;
}

std::string_view check_ole_header(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes);
  const auto version = in.u32();
  const auto flags = in.u32();
  // Only two fields are parsed, so the size test is what catches a header cut off after 8 to 19
  // bytes. Longer input passes.
  if (!version || !flags || bytes.size() < OleHeaderSize) return "object header is truncated";
  if (*version != OleVersion) return "object header has an unknown version";
  if (*flags & LinkedFlag) return "object is a link, not an embedding";
  return {};
}

std::vector<std::uint8_t> write_comp_obj(const ObjectUserType& type) {
  std::vector<std::uint8_t> out;
  put32(out, CompObjVersion);
  put32(out, CompObjWindowsVersion);
  put32(out, 0xFFFFFFFF);
  out.insert(out.end(), PackageClassId.begin(), PackageClassId.end());
  put_prefixed_text(out, type.user_type);
  put_prefixed_text(out, type.clipboard_format);
  put_prefixed_text(out, type.program_id);
  put32(out, UnicodeMarker);
  for (int text = 0; text < 3; ++text) put32(out, 0);  // no Unicode forms of the three texts
  return out;
}

// Ten 4-byte fields, 40 bytes, come before the metafile. read_presentation takes them in the same
// order, so the two must change together.
std::vector<std::uint8_t> write_presentation(std::uint32_t width_himetric, std::uint32_t height_himetric,
                                             std::span<const std::uint8_t> metafile) {
  std::vector<std::uint8_t> out;
  put32(out, StandardFormat);
  put32(out, MetafilePicture);
  put32(out, NoTargetDevice);
  put32(out, ContentAspect);
  put32(out, AnyIndex);
  put32(out, 0);  // advise flags
  put32(out, 0);  // reserved
  put32(out, width_himetric);
  put32(out, height_himetric);
  put32(out, static_cast<std::uint32_t>(metafile.size()));
  out.insert(out.end(), metafile.begin(), metafile.end());
  return out;
}

PresentationReadResult read_presentation(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes);
  const auto marker = in.u32(), format = in.u32();
  if (!marker || !format) return failure("presentation is truncated before its format");
  if (*marker != StandardFormat || *format != MetafilePicture) return failure("presentation is not a metafile");
  const auto device = in.u32();
  // A size of 4 means that the aspect follows at once. With a larger size, device data would lie
  // in between and the later fields would be read from the wrong place.
  if (!device || *device != NoTargetDevice) return failure("presentation is for a particular device");
  const auto aspect = in.u32(), index = in.u32(), advise = in.u32(), reserved = in.u32();
  // Index, advise flags and reserved need only be present; their values are not compared with what
  // write_presentation stores.
  if (!aspect || !index || !advise || !reserved) return failure("presentation is truncated before its size");
  if (*aspect != ContentAspect) return failure("presentation is not of the content");
  const auto width = in.u32(), height = in.u32(), size = in.u32();
  if (!width || !height || !size) return failure("presentation is truncated before its data");
  const auto data = in.take(*size);
  if (!data) return failure("presentation data size runs past the end");
  // The data must end exactly where the stream ends. With a data size of 100 the stream has to be
  // 140 bytes: 139 fails in take, 141 fails here.
  if (in.remaining() != 0) return failure("bytes left after the presentation data");
  return {true, {*width, *height, *data}, {}};
}

}  // namespace catalogue
