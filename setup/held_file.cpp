/*
 * Holds a file open while it is edited in place, and offers plain whole-file reads and writes
 * beside that. The constructor checks the path, opens the file and fills bytes_; replace passes
 * new bytes to write and, if that fails, writes bytes_ back; the destructor lets the file go. The
 * opening, writing and closing exist once on Win32 calls and once on POSIX calls, and replace
 * works over either. Refusals are thrown as FileRefused, the path in front of the reason.
 */
#include "held_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <cstdio>

namespace pack_setup {
namespace {

constexpr const char* ReadOnly =
    ": is read-only, so it is left as it was (clear Read-only in its Properties, then run this again)";
constexpr const char* InUse =
    ": is open in another program (the simulator or an editor?), so it is left as it was (close it, then run this "
    "again)";

[[noreturn]] void refuse(const std::string& path, const std::string& why) { throw FileRefused(path + why); }

}  // namespace

#ifdef _WIN32

HeldFile::HeldFile(const std::string& path) : path_(path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) refuse(path, ": no such file");
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) refuse(path, ": is a folder, not a file");
  if (attributes & FILE_ATTRIBUTE_READONLY) refuse(path, ReadOnly);
  // Share mode 0 makes this fail while another program has the file open for reading or writing,
  // and refuses such opens by others until the handle is closed.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) refuse(path, InUse);
    if (error == ERROR_ACCESS_DENIED) refuse(path, ": cannot be written here (access denied), so it is left as it was");
    refuse(path, ": cannot be opened (system error " + std::to_string(error) + "), so it is left as it was");
  }
  handle_ = h;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes_.append(buffer, got);
  // The loop above ends alike at the end of the file and on an error, so the size tells them
  // apart. The handle is closed here because the destructor does not run when the constructor
  // throws.
  if (GetFileSize(h, nullptr) != bytes_.size()) {
    CloseHandle(h);
    handle_ = nullptr;
    refuse(path, ": cannot be read to its end, so it is left as it was");
  }
}

HeldFile::~HeldFile() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

bool HeldFile::write(std::string_view bytes) {
  HANDLE h = static_cast<HANDLE>(handle_);
  DWORD written = 0;
  // SetEndOfFile cuts at the file pointer, which WriteFile leaves just after the new bytes: 80
  // written over 100 leave a file of 80.
  return SetFilePointer(h, 0, nullptr, FILE_BEGIN) == 0 &&
         WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size() &&
         SetEndOfFile(h) && FlushFileBuffers(h);
}

bool file_exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

#else

HeldFile::HeldFile(const std::string& path) : path_(path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) refuse(path, ": no such file");
  if (S_ISDIR(st.st_mode)) refuse(path, ": is a folder, not a file");
  if (!(st.st_mode & S_IWUSR)) refuse(path, ReadOnly);
  fd_ = open(path.c_str(), O_RDWR);
  if (fd_ < 0) refuse(path, ": cannot be opened (" + std::string(std::strerror(errno)) + "), so it is left as it was");
  // LOCK_NB makes a lock held elsewhere fail at once instead of waiting for it.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    close(fd_);
    fd_ = -1;
    refuse(path, InUse);
  }
  char buffer[65536];
  ssize_t got = 0;
  while ((got = read(fd_, buffer, sizeof buffer)) > 0) bytes_.append(buffer, static_cast<std::size_t>(got));
  if (got < 0) {
    close(fd_);
    fd_ = -1;
    refuse(path, ": cannot be read to its end, so it is left as it was");
  }
}

HeldFile::~HeldFile() {
  if (fd_ >= 0) close(fd_);
}

bool HeldFile::write(std::string_view bytes) {
  if (lseek(fd_, 0, SEEK_SET) != 0) return false;
  // One call may take fewer bytes than asked: if the first takes 60 of 100, done is 60 and the
  // next is offered 40.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ftruncate(fd_, static_cast<off_t>(bytes.size())) == 0 && fsync(fd_) == 0;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

#endif

void HeldFile::replace(std::string_view bytes) {
  if (write(bytes)) {
    // Changed only after a full write, so on failure bytes_ is still the old text to put back.
    bytes_ = std::string(bytes);
    return;
  }
  const bool restored = write(bytes_);
  refuse(path_, restored ? ": could not be written (disk full?), so it is left as it was"
                         : ": could not be written, nor its old text put back: restore it from the copy kept");
}

std::optional<std::string> read_whole_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
  // fread gives 0 both at the end and on an error, so ferror decides; an empty file gives an empty
  // string, not nullopt.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return std::nullopt;
  return bytes;
}

void write_whole_file(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) refuse(path, ": cannot be written, so nothing was changed");
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short fwrite; its result counts
  // because buffered bytes may fail only when flushed there.
  if (std::fclose(f) != 0 || !ok) refuse(path, ": could not be written in full (disk full?), so nothing was changed");
}

}  // namespace pack_setup
