// The built kestrava.exe carries its version record and its 16-colour icon pair.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// An empty vector stands for both a missing record and a failed read, so callers need to test only
// empty().
std::vector<char> version_info() {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(KESTRAVA_EXE, &ignored);
  std::vector<char> info(size);
  if (size == 0 || !GetFileVersionInfoA(KESTRAVA_EXE, 0, size, info.data())) info.clear();
  return info;
}

// The eight digits in the path are language 0409 and code page 04B0, the same pair VersionRecord
// checks under Translation. The value found lies inside info, and returning it as a std::string
// copies it out. A missing or zero-length entry gives an empty string.
std::string version_string(std::vector<char>& info, const char* name) {
  char* value = nullptr;
  UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) return {};
  return value;
}

TEST(KestravaResources, VersionRecord) {
  std::vector<char> info = version_info();
  ASSERT_FALSE(info.empty()) << "no version record in " << KESTRAVA_EXE;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first, so (0, 1) is 0x00010000, or 1.0, and (3, 0) below is 3, or
  // 0.3: together 1.0.0.3.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(3, 0));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(3, 0));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  WORD* translation = nullptr;
  ASSERT_TRUE(
      VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // Four bytes are exactly one pair of WORDs, so both reads below stay inside the value and a
  // second language would fail here.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409) << "English (United States)";
  EXPECT_EQ(translation[1], 0x04B0) << "Unicode";

  EXPECT_EQ(version_string(info, "ProductName"), "KESTRAVA");
  EXPECT_EQ(version_string(info, "FileVersion"), "1.00.0003");
  EXPECT_EQ(version_string(info, "ProductVersion"), "1.00.0003");
}

#pragma pack(push, 2)
// Packing to two bytes keeps an entry at 14 bytes; default alignment would pad it to 16 and
// misplace the second entry.
struct IconGroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
struct IconGroup {
  WORD reserved, type, count;
  IconGroupEntry entries[1];
};
#pragma pack(pop)

BOOL CALLBACK first_icon_group(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
  *reinterpret_cast<LPSTR*>(found) = name;
  // Stopping at the first name makes the enumeration itself return FALSE, so the caller judges
  // success by the stored name instead.
  return FALSE;
}

TEST(KestravaResources, FileIconIsTheAirlinerPair) {
  // Mapped as data, the program's resources can be read without running any of its code.
  HMODULE exe = LoadLibraryExA(KESTRAVA_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(exe);
  LPSTR name = nullptr;
  EnumResourceNamesA(exe, RT_GROUP_ICON, first_icon_group, reinterpret_cast<LONG_PTR>(&name));
  ASSERT_TRUE(name) << "no icon group";
  EXPECT_TRUE(IS_INTRESOURCE(name));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(name), 1u) << "the file's icon is the first group";
  HRSRC found = FindResourceA(exe, name, RT_GROUP_ICON);
  ASSERT_TRUE(found);
  const auto* group = static_cast<const IconGroup*>(LockResource(LoadResource(exe, found)));
  ASSERT_EQ(group->count, 2);
  const int sizes[] = {32, 16};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(group->entries[i].width, sizes[i]);
    EXPECT_EQ(group->entries[i].height, sizes[i]);
    EXPECT_EQ(group->entries[i].colours, 16);
    EXPECT_EQ(group->entries[i].bit_count, 4);
  }
  for (int size : sizes) {
    HANDLE icon = LoadImageA(exe, name, IMAGE_ICON, size, size, 0);
    EXPECT_TRUE(icon) << "the system cannot load the " << size << " pixel icon";
    if (icon) DestroyIcon(static_cast<HICON>(icon));
  }
  FreeLibrary(exe);
}

}  // namespace
