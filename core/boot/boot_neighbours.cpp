#include "core/boot/boot_neighbours.h"

namespace vorn::engine {

BootNeighbours& EngineBootNeighbours() {
  static BootNeighbours neighbours;
  return neighbours;
}

}  // namespace vorn::engine
