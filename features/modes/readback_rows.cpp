#include "features/modes/readback_rows.h"

#include <array>

#include "features/board/board_info.h"
#include "features/modes/advanced_mode.h"
#include "features/modes/setup_rows.h"
#include "forms/records/ifr_accessors.h"
#include "pages/front/gui_fonts.h"
#include "pages/tree/node_data.h"
#include "pages/tree/page_item_walk.h"

namespace vorn::features {
namespace {

using engine::EngineControlType;
using pages::Attr;
using pages::AttributeEntry;
using pages::NodeId;
using pages::PageItem;

constexpr NodeId kFirstBox{30783};  // one a channel: 30783 + k
constexpr NodeId kSingleBox{30787};
constexpr NodeId kVoltageBox{30788};
constexpr uint8_t kRefreshPeriod = 3;
constexpr uint8_t kSingleBoxKinds = 4;  // kinds from here on have one box

// The boxes' look is the engine rows' table's (picture, size, the title's size and place); this
// adds only what that table leaves to the default: the rows' own face for the title.
constexpr auto BuildLook() {
  std::array<AttributeEntry, kVoltageBox - kFirstBox + 1> look{};
  for (NodeId box = kFirstBox; box <= kVoltageBox; ++box) look[box - kFirstBox] = {box, Attr::Font, pages::kGuiFontA};
  return look;
}
constexpr auto kLook = BuildLook();

pages::PageItemPtr Box(engine::ControlRecord& control, NodeId id, uint16_t token, uint16_t formId, uint8_t type,
                       pages::ItemState state) {
  auto item = std::make_unique<PageItem>();
  auto descriptor = std::make_unique<pages::ItemDescriptor>();
  descriptor->itemClass = pages::ItemClass::EngineControl;
  descriptor->subKind = pages::SubKind::HookText;
  descriptor->control = &control;
  descriptor->payload = std::make_unique<pages::ElementPayload>();
  descriptor->payload->extra =
      pages::HookTextPayload{.textId = token, .formId = formId, .argument = type, .control = &control};
  descriptor->state = state;
  descriptor->refreshCountdown = kRefreshPeriod;
  descriptor->refreshPeriod = kRefreshPeriod;
  item->Own(std::move(descriptor));
  item->nodeKind = pages::NodeKind::LabelledPicture;
  item->nodeId = id;
  item->valueType = pages::ValueType::Text;
  item->valueKind = pages::ValueKind::TextLimits;
  item->pendingUpdate = pages::PendingUpdate::Value;
  return item;
}

}  // namespace

void ReadbackBoxesAppend(PageItem& row, PageItem& prompt, engine::ControlRecord& control, uint16_t formId,
                         pages::ItemState state) {
  if (formId != kMemoryTimingForm && formId != kMemoryVoltageForm) return;
  const EngineControlType type = control.Type();
  if (type != EngineControlType::OneOf && type != EngineControlType::String) return;
  const BoardInfoTable& board = BoardInfo();
  if (board.readbackQuery == nullptr) return;
  uint16_t token = engine::IfrGetPromptToken(engine::ControlOpcode(control));
  if (token == 0) token = control.promptToken;
  const auto kind = board.readbackQuery(token);
  if (!kind) return;
  const auto n = uint8_t(*kind);
  SetupRowNarrowPrompt(prompt, n);
  if (n >= kSingleBoxKinds) {
    pages::PageItemAppendChild(
        row, Box(control, *kind == ReadbackKind::Voltage ? kVoltageBox : kSingleBox, token, formId, n, state));
    return;
  }
  for (uint8_t k = 0; k <= n; ++k)
    pages::PageItemAppendChild(row, Box(control, NodeId(kFirstBox + k), token, formId, k, state));
}

pages::AttributeTable ReadbackAttributeTable() { return kLook; }

void ReadbackLookAmend(PageItem& list) {
  const pages::AttributeTable table = ReadbackAttributeTable();
  pages::PageItemWalk(list, [&](PageItem& node) {
    const pages::AttributeTable group = pages::AttributeGroupOf(table, node.nodeId);
    if (group.empty()) return;
    node.RaiseUpdate(pages::PendingUpdate::Value);
    // After the node's own records, so that these win where both name an id and the rest stays.
    for (pages::AttributeRecord& record : pages::AttributeListBuild(group, pages::CurrentDesignScale()))
      node.attributes.push_back(std::move(record));
  });
}

std::optional<std::u16string> ReadbackBoxText(uint16_t promptToken, uint16_t formId, uint8_t type) {
  if (formId != Adv().currentFormId || BoardInfo().readbackText == nullptr) return std::nullopt;
  return BoardInfo().readbackText(promptToken, type);
}

}  // namespace vorn::features
