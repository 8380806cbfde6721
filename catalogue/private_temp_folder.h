// A folder of the program's own in the user's temporary folder, for the sound files it hands to
// the desktop's player. The folder's name is random (128 bits from the system's generator) and
// is created exclusively, so no other program can have prepared it; files in it are created
// exclusively too. Everything is removed when the program ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace catalogue {

class PrivateTempFolder {
 public:
  PrivateTempFolder() = default;
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
  ~PrivateTempFolder() { remove_all(); }

  // Writes a new file of that name with those bytes; returns its full path, or empty on failure.
  std::string write_new_file(const std::string& name, std::span<const std::uint8_t> bytes);

  // Deletes the files and the folder; a file still held open by a player is left behind.
  void remove_all();

 private:
  bool create_folder();

  std::string folder_;
  std::vector<std::string> files_;
};

// A file name that is safe inside the folder: the last path part, without reserved characters.
std::string safe_file_name(const std::string& label);

}  // namespace catalogue
