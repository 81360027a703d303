#include "toolkit/view/main_loop.h"

namespace vorn::toolkit {
namespace {

MainLoop* currentLoop = nullptr;

}  // namespace

MainLoop* CurrentMainLoop() { return currentLoop; }
void SetMainLoop(MainLoop* loop) { currentLoop = loop; }

}  // namespace vorn::toolkit
