#include "box_picture.h"

#include <utility>

namespace catalogue {
namespace {

constexpr int HimetricPerInch = 2540;

}  // namespace

BoxPicture::BoxPicture(const Presentation& p)
    : metafile_(SetMetaFileBitsEx(static_cast<UINT>(p.metafile.size()), p.metafile.data())),
      himetric_{static_cast<LONG>(p.width_himetric), static_cast<LONG>(p.height_himetric)} {}

BoxPicture::~BoxPicture() {
  if (metafile_) DeleteMetaFile(metafile_);
}

BoxPicture::BoxPicture(BoxPicture&& other) noexcept
    : metafile_(std::exchange(other.metafile_, nullptr)), himetric_(other.himetric_) {}

BoxPicture& BoxPicture::operator=(BoxPicture&& other) noexcept {
  std::swap(metafile_, other.metafile_);
  std::swap(himetric_, other.himetric_);
  return *this;
}

SIZE BoxPicture::natural_size(HDC dc) const {
  return {MulDiv(himetric_.cx, GetDeviceCaps(dc, LOGPIXELSX), HimetricPerInch),
          MulDiv(himetric_.cy, GetDeviceCaps(dc, LOGPIXELSY), HimetricPerInch)};
}

void BoxPicture::draw(HDC dc, POINT top_left) const {
  if (!metafile_) return;
  const SIZE size = natural_size(dc);
  const int saved = SaveDC(dc);
  // A metafile picture is drawn in the anisotropic mapping: its own records set the window,
  // the player maps that window onto the picture's place on the device.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, size.cx, size.cy, nullptr);
  SetViewportOrgEx(dc, top_left.x, top_left.y, nullptr);
  SetViewportExtEx(dc, size.cx, size.cy, nullptr);
  PlayMetaFile(dc, metafile_);
  RestoreDC(dc, saved);
}

}  // namespace catalogue
