// A sound box's picture: its object's cached metafile, drawn at its natural size (its extents in
// hundredths of a millimetre at the device's dots per inch) from a given top-left corner.
#pragma once

#include <windows.h>

#include "object_streams.h"

namespace catalogue {

class BoxPicture {
 public:
  BoxPicture() = default;
  explicit BoxPicture(const Presentation& presentation);
  ~BoxPicture();
  BoxPicture(BoxPicture&& other) noexcept;
  BoxPicture& operator=(BoxPicture&& other) noexcept;
  BoxPicture(const BoxPicture&) = delete;
  BoxPicture& operator=(const BoxPicture&) = delete;

  bool valid() const { return metafile_ != nullptr; }
  SIZE natural_size(HDC dc) const;  // pixels
  // Draws nothing when the picture is not valid. Leaves the device context as it found it.
  void draw(HDC dc, POINT top_left) const;

 private:
  HMETAFILE metafile_ = nullptr;
  SIZE himetric_{};
};

}  // namespace catalogue
