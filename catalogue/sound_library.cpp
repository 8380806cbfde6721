/*
 * Reads the stored sounds into memory once, then plays or saves them by index. load must run
 * first: it sets loaded_, and the play and save calls do nothing for an index that is out of range
 * or was not read. play writes a temporary file, remembers its path in copies_ for the next time
 * and falls back to memory when the desktop cannot open it.
 */
#include "sound_library.h"

#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>

#include "resource.h"
#include "stored_object.h"

namespace catalogue {
namespace {

constexpr int PackageResources[SoundCount] = {IDR_SOUND_MINIMUMS, IDR_SOUND_SINK_RATE, IDR_SOUND_ONE_HUNDRED};

// The span points into the loaded module, so there is nothing to free. It is empty when the
// resource is missing.
std::span<const std::uint8_t> resource_bytes(HINSTANCE instance, int id) {
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!found) return {};
  HGLOBAL loaded = LoadResource(instance, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const std::uint8_t*>(data), SizeofResource(instance, found)};
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// True when the desktop has a handler that accepted the file; false when it has none.
bool open_with_desktop(const std::string& path, HWND owner) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // Keeps the shell from showing its own error box; play handles the failure by using the copy in
  // memory.
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.hwnd = owner;
  info.lpFile = path.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExA(&info) != FALSE;
}

// All or nothing: the package and the picture of a readable object, else an empty box.
bool read_stored_sound(std::span<const std::uint8_t> resource, std::vector<std::uint8_t>& native, SoundPackage& package,
                       BoxPicture& picture) {
  StoredObjectReadResult object = read_stored_object(resource);
  if (!object.ok) return false;
  const PresentationReadResult presentation = read_presentation(object.object.presentation);
  if (!presentation.ok) return false;
  BoxPicture drawn(presentation.presentation);
  if (!drawn.valid()) return false;
  // The bytes move into the caller's vector before they are parsed, because package.data points
  // into them and must stay valid after the local object is gone.
  native = std::move(object.object.native);
  PackageReadResult read = read_sound_package(native);
  // The picture has not been handed over yet at this point, so the box stays empty.
  if (!read.ok) return false;
  package = std::move(read.package);
  picture = std::move(drawn);
  return true;
}

}  // namespace

void SoundLibrary::load(HINSTANCE instance) {
  for (int i = 0; i < SoundCount; ++i) {
    StoredSound& s = sounds_[i];
    loaded_[i] = read_stored_sound(resource_bytes(instance, PackageResources[i]), s.native, s.package, s.picture);
  }
}

std::string SoundLibrary::label(int index) const { return has(index) ? sounds_[index].package.label : std::string(); }

void SoundLibrary::play(int index, HWND owner) {
  if (!has(index)) return;
  std::string& copy = copies_[index];
  // A copy is written on the first play and again if the file has disappeared. write_new_file
  // refuses a name that exists, so a second sound with the same label gets no copy and is played
  // from memory.
  if (copy.empty() || !exists(copy)) copy = temp_.write_new_file(label(index), sounds_[index].package.data);
  if (!copy.empty() && open_with_desktop(copy, owner)) return;
  // No handler (or no temporary copy): the system plays the stored file without blocking.
  PlaySoundA(reinterpret_cast<LPCSTR>(sounds_[index].package.data.data()), nullptr,
             SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

void SoundLibrary::remove_temp_copies() {
  // A null sound stops one that is still playing from memory. Such a sound reads the package bytes
  // while it plays, so they must stay in place until then.
  PlaySoundA(nullptr, nullptr, 0);
  temp_.remove_all();
  copies_ = {};
}

void SoundLibrary::save_as(int index, HWND owner) {
  if (!has(index)) return;
  char path[MAX_PATH] = {};
  // Proposes the cleaned label, cut to 259 characters and a NUL. The dialog writes the chosen path
  // back into this buffer.
  lstrcpynA(path, safe_file_name(label(index)).c_str(), MAX_PATH);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // 98, ME and NT 4.0 refuse the larger 2000 form
  dialog.hwndOwner = owner;
  // Pairs of name and pattern, each ended by a NUL; the literal's own NUL adds the second one that
  // ends the list.
  dialog.lpstrFilter = "Wave sound (*.wav)\0*.wav\0All files (*.*)\0*.*\0";
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrDefExt = "wav";
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  // Cancelling also returns false, so nothing is written and no message appears.
  if (!GetSaveFileNameA(&dialog)) return;

  const auto& data = sounds_[index].package.data;
  // Replaces an existing file; the dialog has already asked about that through
  // OFN_OVERWRITEPROMPT.
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  // WriteFile runs only with a valid handle, and a short write counts as a failure too.
  const bool ok = file != INVALID_HANDLE_VALUE &&
                  WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
                  written == data.size();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!ok) MessageBoxA(owner, "The sound could not be saved.", "KESTRAVA", MB_OK | MB_ICONWARNING);
}

}  // namespace catalogue
