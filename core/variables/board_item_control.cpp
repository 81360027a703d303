#include "core/variables/board_item_control.h"

#include <cstring>

#include "platform/services/variables.h"

namespace vorn::engine {

std::optional<BoardItemControlVariable> BoardItemControlRead() {
  auto value = fw::VariableReadAlloc(kBoardItemControlName, kBoardItemControlGuid);
  if (!value || value->size < sizeof(BoardItemControlVariable)) return std::nullopt;
  BoardItemControlVariable switches;
  std::memcpy(&switches, value->data.get(), sizeof switches);
  return switches;
}

}  // namespace vorn::engine
