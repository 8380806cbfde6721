// The three stored objects of the sound boxes. Each is read back from its compound-file resource
// when the window is created, with every length checked; one that cannot be read whole leaves its
// box empty and silent. Playing hands a private copy of the WAV file
// to the desktop's handler for .wav files; with no such handler the system plays it from memory,
// asynchronously, so the window never waits for a sound.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "box_picture.h"
#include "private_temp_folder.h"
#include "sound_package.h"

namespace catalogue {

inline constexpr int SoundCount = 3;

class SoundLibrary {
 public:
  void load(HINSTANCE instance);
  bool has(int index) const { return index >= 0 && index < SoundCount && loaded_[index]; }
  std::string label(int index) const;
  // The box's picture, drawn empty when the object was not read.
  const BoxPicture* picture(int index) const {
    return index >= 0 && index < SoundCount ? &sounds_[index].picture : nullptr;
  }

  void play(int index, HWND owner);
  void save_as(int index, HWND owner);
  void remove_temp_copies();

 private:
  struct StoredSound {
    std::vector<std::uint8_t> native;  // the package's bytes; `package.data` points into them
    SoundPackage package;
    BoxPicture picture;
  };
  std::array<StoredSound, SoundCount> sounds_{};
  std::array<bool, SoundCount> loaded_{};
  std::array<std::string, SoundCount> copies_{};
  PrivateTempFolder temp_;
};

}  // namespace catalogue
