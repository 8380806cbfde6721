// The catalogue program's media: the flight-deck photograph, the icon, the three warning sounds
// and the packages that hold them as the sound boxes store them.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "airliner_icon.h"
#include "flight_deck.h"
#include "generator_main.h"
#include "jpeg_file.h"
#include "sound_package.h"
#include "warning_sounds.h"

namespace {

constexpr int PhotoQuality = 88;

struct SoundBoxMedia {
  const char* file;  // base name of the .wav and .pkg files
  const char* label;
  const char* stored_path;
  catalogue_art::WarningCall call;
};

const SoundBoxMedia Sounds[] = {
    {"minimums", "MUOR_md-Minimums.wav", "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\MUOR_M~1.WAV", {"minimums", 8184}},
    {"sink_rate_pull_up",
     "gpws_snkrtpu.wav",
     "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\GPWS_S~2.WAV",
     {"sink rate, pull up", 29600}},
    {"one_hundred", "gpws_100.wav", "F:\\PROGRA~1\\MICROS~1\\FS2002\\SOUND\\gpws_100.wav", {"one hundred", 8778}},
};

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  return art::run_generator(argc, argv, "make_catalogue_media", [&](const std::string& dir) {
    catalogue_art::write_jpeg(dir + "/flightdeck.jpg", catalogue_art::draw_flight_deck(), PhotoQuality);
    write_file(dir + "/kestrava.ico",
               catalogue_art::encode_icon16({catalogue_art::draw_airliner(32), catalogue_art::draw_airliner(16)}));
    for (const SoundBoxMedia& s : Sounds) {
      const auto wav = catalogue_art::wave_file(catalogue_art::speak_warning(s.call));
      write_file(dir + "/" + s.file + ".wav", wav);
      write_file(dir + "/" + s.file + ".pkg", catalogue::write_sound_package(s.label, s.stored_path, wav));
    }
  });
}
