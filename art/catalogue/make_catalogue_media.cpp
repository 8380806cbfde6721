// The catalogue program's media: the flight-deck photograph, the icon, the three warning sounds
// and the stored objects (compound files) that hold them as the sound boxes keep them.
//
// A recording already in the output folder is kept and used as it is: the synthesiser's output
// may change between versions, and everything else here is made from the recordings byte for
// byte. Delete a .wav file to record it again.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "airliner_icon.h"
#include "compound_file.h"
#include "file_type_icon.h"
#include "flight_deck.h"
#include "generator_main.h"
#include "jpeg_file.h"
#include "object_streams.h"
#include "package_picture.h"
#include "sound_package.h"
#include "warning_sounds.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int PhotoQuality = 88;
constexpr catalogue::ObjectUserType PackageType = {"Pakket", "Package", "Package"};

struct SoundBoxMedia {
  const char* file;  // base name of the .wav and .ole files
  const char* label;
  const char* stored_path;
  catalogue_art::WarningCall call;
  int picture_width;  // pixels: the label's width with its margins
};

const SoundBoxMedia Sounds[] = {
    {"minimums",
     "MUOR_md-Minimums.wav",
     "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\MUOR_M~1.WAV",
     {"minimums", 8184},
     150},
    {"sink_rate_pull_up",
     "gpws_snkrtpu.wav",
     "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\GPWS_S~2.WAV",
     {"sink rate, pull up", 29600},
     115},
    {"one_hundred", "gpws_100.wav", "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\gpws_100.wav", {"one hundred", 8778}, 92},
};

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The recording in the folder, or a new one when there is none.
Bytes recording(const std::string& path, const catalogue_art::WarningCall& call) {
  if (std::filesystem::exists(path)) return read_file(path);
  Bytes wav = catalogue_art::wave_file(catalogue_art::speak_warning(call));
  write_file(path, wav);
  return wav;
}

Bytes stored_object(const SoundBoxMedia& s, const catalogue_art::FileTypeIcon& icon, const Bytes& wav) {
  const catalogue_art::PackagePictureLayout layout{s.picture_width};
  const Bytes picture = catalogue_art::package_picture(layout, icon, s.label);
  return catalogue_art::compound_file(
      catalogue::PackageClassId,
      {
          {catalogue::OleStreamName, catalogue::write_ole_header()},
          {catalogue::CompObjStreamName, catalogue::write_comp_obj(PackageType)},
          {catalogue::PresentationStreamName,
           catalogue::write_presentation(catalogue_art::pixels_to_himetric(layout.width),
                                         catalogue_art::pixels_to_himetric(layout.height), picture)},
          {catalogue::NativeStreamName, catalogue::write_sound_package(s.label, s.stored_path, wav)},
      });
}

}  // namespace

int main(int argc, char** argv) {
  return art::run_generator(argc, argv, "make_catalogue_media", [&](const std::string& dir) {
    catalogue_art::write_jpeg(dir + "/flightdeck.jpg", catalogue_art::draw_flight_deck(), PhotoQuality);
    write_file(dir + "/kestrava.ico",
               catalogue_art::encode_icon16({catalogue_art::draw_airliner(32), catalogue_art::draw_airliner(16)}));
    const catalogue_art::FileTypeIcon icon = catalogue_art::draw_file_type_icon();
    for (const SoundBoxMedia& s : Sounds) {
      const Bytes wav = recording(dir + "/" + s.file + ".wav", s.call);
      write_file(dir + "/" + s.file + ".ole", stored_object(s, icon, wav));
    }
  });
}
