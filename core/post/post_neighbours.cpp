#include "core/post/post_neighbours.h"

#include <algorithm>

#include "core/boot/boot_neighbours.h"
#include "core/logo/bgrt.h"
#include "core/logo/text_screen_link.h"
#include "core/post/graphics_output.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/post/post_screen.h"
#include "core/post/post_services.h"
#include "core/screen/post_messages.h"
#include "core/screen/screen_buffer.h"

namespace vorn::engine {
namespace {

void ScreenSizeSet(uint32_t columns, uint32_t rows) {
  EngineScreen().columns = std::min(columns, kScreenColumnsMax);
  EngineScreen().rows = std::min(rows, kScreenRowsMax);
}

void PostResolutionRestore() {
  const PostScreenState& screen = EnginePostScreen();
  if (EngineGop() == nullptr || screen.postWidth == 0 || screen.postHeight == 0) return;
  const Resolution now = GopGetResolution();
  if (now.width != screen.postWidth || now.height != screen.postHeight)
    GopSetNearestMode(screen.postWidth, screen.postHeight);
}

void ScreenResetAfterFailedBoot() {
  ScreenBufferInit();
  ScreenMarkAllDirty();
}

// The engine's text screen as the text POST screen's logo sees it.
class EngineTextScreen final : public PostTextScreen {
 public:
  TextGeometry Size() const override { return {EngineScreen().columns, EngineScreen().rows}; }
  void SetSize(TextGeometry size) override { ScreenSizeSet(size.columns, size.rows); }
  void ScreenMatchTextMode() override { engine::ScreenMatchTextMode(); }
  void PostMessageAreaMoveTo(uint32_t topRow) override {
    // The logo code cleared the console under the screen buffer: what the buffer shows is sent again.
    if (ScreenCells* shadow = EngineScreen().shadow.get()) *shadow = {};
    engine::PostMessageAreaMoveTo(topRow);
  }
};
EngineTextScreen textScreen;

}  // namespace

void PostBootNeighboursLink() {
  BootNeighbours& neighbours = EngineBootNeighbours();
  neighbours.bgrtRemove = BgrtRemove;
  neighbours.bgrtStatusClear = BgrtStatusClear;
  neighbours.gopClearScreen = GopClearScreen;
  neighbours.gopRestorePostResolution = PostResolutionRestore;
  neighbours.screenSetSize = ScreenSizeSet;
  neighbours.screenMatchTextMode = [] { ScreenMatchTextMode(); };
  neighbours.screenClearAll = ScreenClearAll;
  neighbours.screenResetAfterFailedBoot = ScreenResetAfterFailedBoot;
  AttachPostTextScreen(&textScreen);
}

void PostFlowRelease() {
  ConsoleNotificationsRelease();
  PostServicesReset();
  ScreenBufferRelease();
  AttachPostTextScreen(nullptr);
  GopForget();
  EnginePostScreen() = PostScreenState();
  EnginePostFlow() = PostFlowState();
  EnginePostLinks() = PostFlowLinks();
  EngineMessageArea() = PostMessageArea();
  EngineScreen().columns = kScreenColumnsMax;
  EngineScreen().rows = kScreenRowsMax;
}

}  // namespace vorn::engine
