#include "core/logo/text_screen_link.h"

namespace vorn::engine {
namespace {

// Stands in until the text screen attaches: it keeps a size and does nothing else.
class DetachedTextScreen final : public PostTextScreen {
 public:
  TextGeometry Size() const override { return size_; }
  void SetSize(TextGeometry size) override { size_ = size; }
  void ScreenMatchTextMode() override {}
  void PostMessageAreaMoveTo(uint32_t) override {}

 private:
  TextGeometry size_ = kEngineTextGeometry;
};

DetachedTextScreen detached;
PostTextScreen* attached = nullptr;

}  // namespace

void AttachPostTextScreen(PostTextScreen* screen) { attached = screen; }

PostTextScreen& AttachedPostTextScreen() { return attached != nullptr ? *attached : detached; }

}  // namespace vorn::engine
