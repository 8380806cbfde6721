/*
 * Writes files so that a reader finds either the old contents or the complete new ones. OutputFile
 * reserves a temporary file beside the target, commit() renames it into place, and the destructor
 * removes it if that did not happen. Both write_whole_file forms go through it; write_new_file
 * instead creates the target directly and refuses to replace one.
 */
#include "core/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace panelsim {
namespace {

#if defined(_WIN32)
constexpr int NoFollow = 0;  // Windows has no symbolic links a user makes by accident
constexpr int Binary = O_BINARY;
#else
constexpr int NoFollow = O_NOFOLLOW;
constexpr int Binary = 0;
#endif

std::runtime_error cannot_write(const std::string& path, int error) {
  return std::runtime_error(path + ": cannot write: " + std::strerror(error));
}

// A file of our own at `path`, or -1 with errno set.
int create_new(const std::string& path) {
  // O_EXCL fails with EEXIST when the name is taken, so an existing file is not opened or changed.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | NoFollow | Binary, 0644);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Each write is capped at 1 GiB so the count fits in unsigned; a short write just goes round
    // again with the rest.
    const auto n = ::write(fd, bytes.data(), static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool replace(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  // Shared by all threads, so that with the process id two writers of one path get different
  // names.
  static std::atomic<unsigned> made{0};
  for (int attempt = 0;; ++attempt) {
    // In process 42 the first is "PATH.partial-42-1". It is in the target's folder, so the rename
    // stays on one file system.
    temp_ = path_ + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    const int fd = create_new(temp_);
    if (fd >= 0) {
      ::close(fd);
      return;
    }
    // Only a taken name, such as one left by an earlier process with the same id, is worth another
    // number.
    if (errno != EEXIST || attempt > 100) throw cannot_write(path_, errno);
  }
}

OutputFile::~OutputFile() {
  if (!committed_) std::remove(temp_.c_str());
}

void OutputFile::commit() {
  // On failure committed_ stays false and the destructor removes the temporary file.
  if (!replace(temp_, path_)) throw cannot_write(path_, errno);
  committed_ = true;
}

void write_whole_file(const std::string& path, std::string_view bytes) {
  OutputFile out(path);
  // Not O_TRUNC: the file is new and empty, and ext4 flushes a file truncated to nothing at its
  // close (milliseconds over each of a replay's frames).
  const int fd = ::open(out.temp_path().c_str(), O_WRONLY | NoFollow | Binary);
  if (fd < 0) throw cannot_write(path, errno);
  const bool written = write_all(fd, bytes);
  // Saved because close may overwrite errno. The result of close counts too, as some write errors
  // appear only there.
  const int error = errno;
  if (::close(fd) != 0 || !written) throw cannot_write(path, written ? errno : error);
  out.commit();
}

void write_whole_file(const std::string& path, const std::function<void(std::ostream&)>& write) {
  OutputFile out(path);
  std::ofstream file(out.temp_path(), std::ios::binary | std::ios::trunc);
  if (!file) throw cannot_write(path, errno);
  write(file);
  // Closing flushes the buffer, so the test below catches failures of both the writing and the
  // flush.
  file.close();
  if (!file) throw cannot_write(path, errno);
  out.commit();
}

bool write_new_file(const std::string& path, std::string_view bytes) {
  const int fd = create_new(path);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw cannot_write(path, errno);
  }
  const bool written = write_all(fd, bytes);
  const int error = errno;
  if (::close(fd) != 0 || !written) {
    const int reason = written ? errno : error;
    // This call created the file, so removing the partial result destroys nothing that was there
    // before.
    std::remove(path.c_str());
    throw cannot_write(path, reason);
  }
  return true;
}

}  // namespace panelsim
