/*
 * Reads a stored object out of a compound file held in memory. The bytes are copied into a global
 * memory block, opened as a structured storage and checked step by step until the native and
 * presentation streams have been copied out. The first check that fails ends the read with its
 * message, so the order of the checks decides which fault is reported. The result owns its data
 * and needs neither the input nor the storage afterwards.
 */
#include "stored_object.h"

#include <objbase.h>

#include <cstring>
#include <optional>
#include <string>

#include "object_streams.h"

namespace catalogue {
namespace {

// Holds one COM reference and releases it on scope exit, early returns included. Copying is
// deleted because two holders would release the same reference twice.
template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
  Released() = default;
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;
};

StoredObjectReadResult failure(std::string_view why) { return {false, {}, why}; }

std::wstring wide(const char* name) { return std::wstring(name, name + std::char_traits<char>::length(name)); }

// The whole stream of that name; none when it is missing, unreadable or larger than `limit`.
std::optional<std::vector<std::uint8_t>> read_stream(IStorage* storage, const char* name, std::size_t limit) {
  Released<IStream> stream;
  if (FAILED(storage->OpenStream(wide(name).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream.p))) {
    return std::nullopt;
  }
  STATSTG stat{};
  // The size is compared with the limit before the buffer is allocated.
  if (FAILED(stream.p->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > limit) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
  ULONG got = 0;
  // An empty stream is a success: Read is skipped and an empty vector returned, which differs from
  // nullopt. A short read is a failure.
  if (!bytes.empty() &&
      (FAILED(stream.p->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got)) || got != bytes.size())) {
    return std::nullopt;
  }
  return bytes;
}

// A storage on an in-memory copy of the bytes; the lock bytes own the copy.
HRESULT open_storage(std::span<const std::uint8_t> bytes, IStorage** storage) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!memory) return E_OUTOFMEMORY;
  CopyMemory(GlobalLock(memory), bytes.data(), bytes.size());
  GlobalUnlock(memory);
  Released<ILockBytes> lock_bytes;
  // TRUE makes the lock bytes free the block on their last release; when this call fails, the
  // block is still this function's to free.
  if (FAILED(CreateILockBytesOnHGlobal(memory, TRUE, &lock_bytes.p))) {
    GlobalFree(memory);
    return E_OUTOFMEMORY;
  }
  if (StgIsStorageILockBytes(lock_bytes.p) != S_OK) return STG_E_INVALIDHEADER;
  return StgOpenStorageOnILockBytes(lock_bytes.p, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage);
}

}  // namespace

StoredObjectReadResult read_stored_object(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return failure("not a compound file");
  Released<IStorage> storage;
  if (FAILED(open_storage(bytes, &storage.p))) return failure("not a compound file");

  CLSID class_id{};
  if (FAILED(ReadClassStg(storage.p, &class_id))) return failure("class identifier unreadable");
  if (std::memcmp(&class_id, PackageClassId.data(), sizeof class_id) != 0) return failure("not a package object");

  // No stream can be larger than the file that holds it.
  const auto header = read_stream(storage.p, OleStreamName, bytes.size());
  if (!header) return failure("no object header stream");
  if (const std::string_view why = check_ole_header(*header); !why.empty()) return failure(why);
  // This stream only has to exist and be readable; its bytes are dropped.
  if (!read_stream(storage.p, CompObjStreamName, bytes.size())) return failure("no user type stream");
  auto presentation = read_stream(storage.p, PresentationStreamName, bytes.size());
  if (!presentation) return failure("no presentation stream");
  auto native = read_stream(storage.p, NativeStreamName, bytes.size());
  if (!native) return failure("no native data stream");
  return {true, {std::move(*native), std::move(*presentation)}, {}};
}

}  // namespace catalogue
