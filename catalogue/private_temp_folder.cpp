#include "private_temp_folder.h"

#include <wincrypt.h>

#include <cstring>

namespace catalogue {
namespace {

constexpr int FolderAttempts = 8;

// The CryptoAPI's generator: it is on every Windows the simulator runs on, 98 to XP and later
// (the newer BCrypt functions arrived only with Vista). A verify-only context never asks the user
// anything, so it does without CRYPT_SILENT, a later flag that an older CryptoAPI may refuse.
bool system_random(std::uint8_t* buffer, int bytes) {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    return false;
  }
  const bool ok = CryptGenRandom(provider, static_cast<DWORD>(bytes), buffer) != FALSE;
  CryptReleaseContext(provider, 0);
  return ok;
}

bool random_hex(std::string& out, int bytes) {
  std::uint8_t buffer[32];
  if (bytes > 32 || !system_random(buffer, bytes)) return false;
  static constexpr char digits[] = "0123456789abcdef";
  for (int i = 0; i < bytes; ++i) {
    out += digits[buffer[i] >> 4];
    out += digits[buffer[i] & 15];
  }
  return true;
}

}  // namespace

std::string safe_file_name(const std::string& label) {
  std::string name = label.substr(label.find_last_of("\\/:") + 1);
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::strchr("<>\"|?*", c)) c = '_';
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  if (name.empty() || name == ".." || name == ".") name = "sound.wav";
  return name;
}

bool PrivateTempFolder::create_folder() {
  if (!folder_.empty()) return true;
  char temp[MAX_PATH + 1];
  const DWORD n = GetTempPathA(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return false;
  for (int attempt = 0; attempt < FolderAttempts; ++attempt) {
    std::string path = std::string(temp) + "kestrava-";
    if (!random_hex(path, 16)) return false;
    if (CreateDirectoryA(path.c_str(), nullptr)) {  // fails if anything already has the name
      folder_ = path;
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

std::string PrivateTempFolder::write_new_file(const std::string& name, std::span<const std::uint8_t> bytes) {
  if (!create_folder()) return {};
  const std::string path = folder_ + "\\" + safe_file_name(name);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  files_.push_back(path);
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok ? path : std::string();
}

void PrivateTempFolder::remove_all() {
  for (const std::string& file : files_) DeleteFileA(file.c_str());
  files_.clear();
  if (!folder_.empty()) RemoveDirectoryA(folder_.c_str());
  folder_.clear();
}

}  // namespace catalogue
