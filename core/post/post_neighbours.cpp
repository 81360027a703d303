#include "core/post/post_neighbours.h"

#include "core/boot/boot_neighbours.h"
#include "core/post/post_flow.h"
#include "core/post/post_links.h"
#include "core/post/post_screen.h"
#include "core/post/post_services.h"
#include "core/screen/post_messages.h"
#include "core/screen/screen_buffer.h"

namespace vorn::engine {
namespace {

void ScreenSizeSet(uint32_t columns, uint32_t rows) {
  EngineScreen().columns = columns < kScreenColumnsMax ? columns : kScreenColumnsMax;
  EngineScreen().rows = rows < kScreenRowsMax ? rows : kScreenRowsMax;
}

void PostResolutionRestore() {
  const PostScreenState& screen = EnginePostScreen();
  if (screen.graphics == nullptr || screen.postWidth == 0 || screen.postHeight == 0) return;
  const Resolution now = GopGetResolution();
  if (now.width != screen.postWidth || now.height != screen.postHeight)
    GopSetNearestMode(screen.postWidth, screen.postHeight);
}

void ScreenResetAfterFailedBoot() {
  ScreenBufferInit();
  ScreenMarkAllDirty();
}

}  // namespace

void PostBootNeighboursLink() {
  BootNeighbours& neighbours = EngineBootNeighbours();
  neighbours.bgrtStatusClear = [] { EnginePostLinks().bgrtStatusClear(); };
  neighbours.gopClearScreen = GopClearScreen;
  neighbours.gopRestorePostResolution = PostResolutionRestore;
  neighbours.screenSetSize = ScreenSizeSet;
  neighbours.screenMatchTextMode = [] { ScreenMatchTextMode(); };
  neighbours.screenClearAll = ScreenClearAll;
  neighbours.screenResetAfterFailedBoot = ScreenResetAfterFailedBoot;
}

void PostFlowRelease() {
  ConsoleNotificationsRelease();
  ScreenBufferRelease();
  EnginePostScreen() = PostScreenState();
  PostServicesReset();
  EnginePostFlow() = PostFlowState();
  EnginePostLinks() = PostFlowLinks();
  EngineMessageArea() = PostMessageArea();
  EngineScreen().columns = kScreenColumnsMax;
  EngineScreen().rows = kScreenRowsMax;
}

}  // namespace vorn::engine
