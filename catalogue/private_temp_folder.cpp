#include "private_temp_folder.h"

#include <wincrypt.h>

namespace catalogue {
namespace {

constexpr int FolderAttempts = 8;

// The CryptoAPI's generator: it is on every Windows the simulator runs on, 98 to XP and later
// (the newer BCrypt functions arrived only with Vista).
bool system_random(std::uint8_t* buffer, int bytes) {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
    return false;
  }
  const bool ok = CryptGenRandom(provider, static_cast<DWORD>(bytes), buffer) != FALSE;
  CryptReleaseContext(provider, 0);
  return ok;
}

bool random_hex(std::wstring& out, int bytes) {
  std::uint8_t buffer[32];
  if (bytes > 32 || !system_random(buffer, bytes)) return false;
  static constexpr wchar_t digits[] = L"0123456789abcdef";
  for (int i = 0; i < bytes; ++i) {
    out += digits[buffer[i] >> 4];
    out += digits[buffer[i] & 15];
  }
  return true;
}

}  // namespace

std::wstring safe_file_name(const std::wstring& label) {
  std::wstring name = label.substr(label.find_last_of(L"\\/:") + 1);
  for (wchar_t& c : name) {
    if (c < 32 || wcschr(L"<>\"|?*", c)) c = L'_';
  }
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
  if (name.empty() || name == L".." || name == L".") name = L"sound.wav";
  return name;
}

bool PrivateTempFolder::create_folder() {
  if (!folder_.empty()) return true;
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return false;
  for (int attempt = 0; attempt < FolderAttempts; ++attempt) {
    std::wstring path = std::wstring(temp) + L"kestrava-";
    if (!random_hex(path, 16)) return false;
    if (CreateDirectoryW(path.c_str(), nullptr)) {  // fails if anything already has the name
      folder_ = path;
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

std::wstring PrivateTempFolder::write_new_file(const std::wstring& name, std::span<const std::uint8_t> bytes) {
  if (!create_folder()) return {};
  const std::wstring path = folder_ + L"\\" + safe_file_name(name);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  files_.push_back(path);
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok ? path : std::wstring();
}

void PrivateTempFolder::remove_all() {
  for (const std::wstring& file : files_) DeleteFileW(file.c_str());
  files_.clear();
  if (!folder_.empty()) RemoveDirectoryW(folder_.c_str());
  folder_.clear();
}

}  // namespace catalogue
