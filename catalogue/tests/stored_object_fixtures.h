// Stored objects for the tests: the committed ones, and broken forms of them made with the
// system's own structured storage (a copy of the storage leaving out one stream, another class
// identifier, a link's header), never by editing sectors.
#pragma once

#include <objbase.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "object_streams.h"

namespace catalogue_test {

using Bytes = std::vector<std::uint8_t>;

// A file that can't be opened gives an empty result, the same as an empty file, so callers check
// for emptiness. The last resize cuts the buffer to what was really read.
inline Bytes read_file(const std::wstring& path) {
  Bytes bytes;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(f, nullptr));
  DWORD got = 0;
  ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  bytes.resize(got);
  CloseHandle(f);
  return bytes;
}

enum class Fault { None, Empty, NotCompound, HeaderOnly, NoOle, NoCompObj, NoPresentation, NoNative, OtherClass, Link };

namespace detail {

// Each char becomes one wchar_t with no code page involved, which suits ASCII names.
inline std::wstring wide(const char* name) { return std::wstring(name, name + lstrlenA(name)); }

// The memory has to be movable for the lock bytes to accept it. TRUE hands it over: it is freed
// with the last release of the returned object, which the caller must release.
inline ILockBytes* lock_bytes_of(const Bytes& bytes) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  CopyMemory(GlobalLock(memory), bytes.data(), bytes.size());
  GlobalUnlock(memory);
  ILockBytes* lb = nullptr;
  CreateILockBytesOnHGlobal(memory, TRUE, &lb);
  return lb;
}

inline Bytes bytes_of(ILockBytes* lb) {
  // The length comes from Stat because a global block may be larger than what was asked for. The
  // handle still belongs to `lb`, so it is unlocked here but not freed.
  STATSTG stat{};
  HGLOBAL memory = nullptr;
  if (FAILED(lb->Stat(&stat, STATFLAG_NONAME)) || FAILED(GetHGlobalFromILockBytes(lb, &memory))) return {};
  const auto* p = static_cast<const std::uint8_t*>(GlobalLock(memory));
  Bytes out(p, p + stat.cbSize.QuadPart);
  GlobalUnlock(memory);
  return out;
}

// A copy of the storage in `good` without the stream `leave_out` (if any), then `change` on it.
template <typename Change>
Bytes rewritten(const Bytes& good, const char* leave_out, Change change) {
  ILockBytes* source_bytes = lock_bytes_of(good);
  IStorage* source = nullptr;
  ILockBytes* target_bytes = nullptr;
  IStorage* target = nullptr;
  Bytes out;
  // The steps run in order and stop at the first failure, leaving `out` empty; the test takes an
  // empty result to mean the fixture was not made.
  if (SUCCEEDED(
          StgOpenStorageOnILockBytes(source_bytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &source)) &&
      SUCCEEDED(CreateILockBytesOnHGlobal(nullptr, TRUE, &target_bytes)) &&
      SUCCEEDED(StgCreateDocfileOnILockBytes(target_bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                             &target))) {
    std::wstring name = leave_out ? wide(leave_out) : L"";
    // CopyTo wants a list of names ended by a null pointer, and no list at all when nothing is
    // left out. `name` must outlive the call, since the list points into it.
    OLECHAR* excluded[] = {name.data(), nullptr};
    if (SUCCEEDED(source->CopyTo(0, nullptr, leave_out ? excluded : nullptr, target))) {
      // The change comes before the commit so that it is part of the copy. The storage is released
      // before its bytes are read, and the pointer cleared so that the cleanup below doesn't
      // release it twice.
      change(target);
      target->Commit(STGC_DEFAULT);
      target->Release();
      target = nullptr;
      out = bytes_of(target_bytes);
    }
  }
  if (target) target->Release();
  if (target_bytes) target_bytes->Release();
  if (source) source->Release();
  source_bytes->Release();
  return out;
}

// STGM_CREATE discards a stream already there under this name, so no tail of longer old contents
// remains.
inline void replace_stream(IStorage* storage, const char* name, const Bytes& bytes) {
  IStream* stream = nullptr;
  if (FAILED(
          storage->CreateStream(wide(name).c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream))) {
    return;
  }
  ULONG written = 0;
  stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  stream->Release();
}

}  // namespace detail

// {00020906-0000-0000-C000-000000000046}: some other kind of document.
inline constexpr CLSID OtherClass = {0x00020906, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Fault::None goes through the same copying as the other storage faults, which shows that the
// copying itself doesn't spoil an object.
inline Bytes with_fault(const Bytes& good, Fault fault) {
  using namespace catalogue;
  auto nothing = [](IStorage*) {};
  switch (fault) {
    case Fault::None:
      return detail::rewritten(good, nullptr, nothing);
    case Fault::Empty:
      return {};
    case Fault::NotCompound: {  // the package on its own, as the boxes once stored it
      Bytes native;
      // The rewritten storage is thrown away; the call serves to open a copy, from which the
      // lambda reads the stream into `native`.
      detail::rewritten(good, nullptr, [&](IStorage* s) {
        IStream* stream = nullptr;
        if (FAILED(s->OpenStream(detail::wide(NativeStreamName).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                 &stream))) {
          return;
        }
        // A stream can't be longer than the file that held it, so the file's size is room enough;
        // the buffer is then cut to the count read.
        native.resize(good.size());
        ULONG got = 0;
        stream->Read(native.data(), static_cast<ULONG>(native.size()), &got);
        native.resize(got);
        stream->Release();
      });
      return native;
    }
    case Fault::HeaderOnly:
      // `good` must hold at least 512 bytes, or the range runs past its end.
      return Bytes(good.begin(), good.begin() + 512);
    case Fault::NoOle:
      return detail::rewritten(good, OleStreamName, nothing);
    case Fault::NoCompObj:
      return detail::rewritten(good, CompObjStreamName, nothing);
    case Fault::NoPresentation:
      return detail::rewritten(good, PresentationStreamName, nothing);
    case Fault::NoNative:
      return detail::rewritten(good, NativeStreamName, nothing);
    case Fault::OtherClass:
      // This changes the class identifier on the root storage and leaves the streams as copied.
      return detail::rewritten(good, nullptr, [](IStorage* s) { WriteClassStg(s, OtherClass); });
    case Fault::Link:
      return detail::rewritten(good, nullptr, [](IStorage* s) {
        Bytes header = write_ole_header();
        header[4] = 1;  // the link flag
        detail::replace_stream(s, OleStreamName, header);
      });
  }
  return {};
}

}  // namespace catalogue_test
