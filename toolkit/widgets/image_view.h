// A picture view: a 32 x 32 view that shows a picture stretched to its size; the pointer cursor.
#pragma once

#include <cstdint>

#include "toolkit/view/view_controller.h"

namespace vorn::toolkit {

class CImageView final : public CViewController {
 public:
  static constexpr int32_t kSize = 32;
  // The arrow cursor of the front end's picture file.
  static constexpr uint16_t kCursorPicture = 2560;

  // Makes the view under `parent` (null: none) showing the cursor picture; the creator holds one
  // reference.
  explicit CImageView(CView* parent);

 private:
  ~CImageView() override = default;
};

}  // namespace vorn::toolkit
