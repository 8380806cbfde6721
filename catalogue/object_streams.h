// The small streams of an embedded object's storage, beside the package itself (sound_package.h):
//
//   "\1Ole"         object header, 20 bytes: version 0x02000001, flags (bit 0 set for a link),
//                   link update option, reserved, moniker stream size; all 0 for an embedding
//   "\1CompObj"     user type, clipboard format and program identifier as length-prefixed texts
//   "\2OlePres000"  the cached picture: clipboard format (marker -1 then CF_METAFILEPICT),
//                   target device size (4: none), aspect (1: content), index (-1), advise flags,
//                   reserved, width and height in 0.01 mm, data size, then the metafile bits
//   "\1Ole10Native" the package
//
// Readers check every length against the bytes actually there and never read past the end.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace catalogue {

inline constexpr char OleStreamName[] = "\1Ole";
inline constexpr char CompObjStreamName[] = "\1CompObj";
inline constexpr char PresentationStreamName[] = "\2OlePres000";
inline constexpr char NativeStreamName[] = "\1Ole10Native";

// {0003000C-0000-0000-C000-000000000046}, the package object's class, as stored (GUID layout).
inline constexpr std::array<std::uint8_t, 16> PackageClassId = {0x0C, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

struct ObjectUserType {
  std::string_view user_type;         // "Pakket"
  std::string_view clipboard_format;  // "Package"
  std::string_view program_id;        // "Package"
};

std::vector<std::uint8_t> write_ole_header();
// Empty when the header is a well-formed embedding; else what is wrong with it.
std::string_view check_ole_header(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> write_comp_obj(const ObjectUserType& type);

struct Presentation {
  std::uint32_t width_himetric = 0, height_himetric = 0;  // natural size, 0.01 mm
  std::span<const std::uint8_t> metafile;                 // points into the bytes that were read
};

struct PresentationReadResult {
  bool ok = false;
  Presentation presentation;
  std::string_view error;  // what was wrong, when !ok
};

std::vector<std::uint8_t> write_presentation(std::uint32_t width_himetric, std::uint32_t height_himetric,
                                             std::span<const std::uint8_t> metafile);
// Accepts only a metafile picture of the content aspect for no particular target device.
PresentationReadResult read_presentation(std::span<const std::uint8_t> bytes);

}  // namespace catalogue
