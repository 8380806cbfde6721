// The three stored sounds of the sound boxes. Each is read back from its package resource, with
// every length checked, when the window is created. Playing hands a private copy of the WAV file
// to the desktop's handler for .wav files; with no such handler the system plays it from memory,
// asynchronously, so the window never waits for a sound.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "private_temp_folder.h"
#include "sound_package.h"

namespace catalogue {

inline constexpr int SoundCount = 3;

class SoundLibrary {
 public:
  void load(HINSTANCE instance);
  bool has(int index) const { return index >= 0 && index < SoundCount && loaded_[index]; }
  std::wstring label(int index) const;

  void play(int index, HWND owner);
  void save_as(int index, HWND owner);
  void remove_temp_copies();

 private:
  std::array<SoundPackage, SoundCount> sounds_{};
  std::array<bool, SoundCount> loaded_{};
  std::array<std::wstring, SoundCount> copies_{};
  PrivateTempFolder temp_;
};

}  // namespace catalogue
