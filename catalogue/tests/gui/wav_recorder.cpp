// A stand-in for the desktop's .wav player in the GUI tests: registered as the handler for .wav
// files, it copies the file it is given to received-N.wav in its output folder and then writes
// received-N.path holding the path it was given (written last, so it marks the copy complete).
#include <windows.h>

#include <string>
#include <vector>

namespace {

bool read_all(const wchar_t* path, std::vector<char>& out) {
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(f, nullptr);
  out.resize(size);
  DWORD got = 0;
  const bool ok = ReadFile(f, out.data(), size, &got, nullptr) && got == size;
  CloseHandle(f);
  return ok;
}

bool write_new(const std::wstring& path, const void* data, DWORD size) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok = WriteFile(f, data, size, &put, nullptr) && put == size;
  CloseHandle(f);
  return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::wstring out = argv[1];
  std::vector<char> bytes;
  if (!read_all(argv[2], bytes)) return 1;
  for (int n = 0; n < 100; ++n) {
    const std::wstring base = out + L"\\received-" + std::to_wstring(n);
    if (!write_new(base + L".wav", bytes.data(), static_cast<DWORD>(bytes.size()))) continue;
    const std::wstring given = argv[2];
    return write_new(base + L".path", given.data(), static_cast<DWORD>(given.size() * sizeof(wchar_t))) ? 0 : 1;
  }
  return 1;
}
