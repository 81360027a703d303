#include "features/modes/readback_rows.h"

#include <array>

#include "features/board/board_info.h"
#include "features/modes/advanced_mode.h"
#include "features/modes/setup_rows.h"
#include "forms/records/ifr_accessors.h"
#include "pages/front/gui_fonts.h"
#include "pages/tree/node_data.h"
#include "pages/widgets/controls/text_control.h"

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
constexpr uint16_t kFirstBoxPicture = 268, kSingleBoxPicture = 272;
constexpr int32_t kBoxWidth = 50, kSingleBoxWidth = 60, kBoxHeight = 28;
constexpr uint8_t kRefreshPeriod = 3;
constexpr uint8_t kSingleBoxKinds = 4;  // kinds from here on have one box

constexpr uint32_t kWhite = 0xFFFFFFFF, kGrey = 0xFF727271;
constexpr std::array<int32_t, 5> kNarrowWidths = {450, 400, 350, 300, 440};

template <size_t N>
struct Table {
  std::array<AttributeEntry, N> entries{};
  size_t size = 0;
  constexpr void Add(NodeId node, Attr id, pages::AttrValue value) { entries[size++] = {node, id, value}; }
};

constexpr auto BuildLook() {
  Table<2 * 5 * 13 + 6 * 8> look;
  for (size_t narrowing = 0; narrowing < kNarrowWidths.size(); ++narrowing) {
    for (NodeId first : {row_node::kNarrowPrompt, row_node::kNarrowOneOfPrompt}) {
      const NodeId node = NodeId(first + narrowing);
      const int32_t height = first == row_node::kNarrowPrompt ? 25 : 28;
      look.Add(node, Attr::X, 0);
      look.Add(node, Attr::Y, 0);
      look.Add(node, Attr::TextColour, kWhite);
      look.Add(node, Attr::DisabledTextColour, kGrey);
      look.Add(node, Attr::Font, pages::kGuiFontA);
      look.Add(node, Attr::FontSize, 14);
      look.Add(node, Attr::Height, height);
      look.Add(node, Attr::AutoHeight, 1);
      look.Add(node, Attr::LabelAlign, 0);
      look.Add(node, Attr::Width, kNarrowWidths[narrowing]);
      look.Add(node, Attr::MarginY, 0);
      // Centred in the row's height, as the prompts they narrow are.
      look.Add(node, pages::kFixedHeight, height);
      look.Add(node, pages::kLabelVerticalAlign, 1);
    }
  }
  for (NodeId box = kFirstBox; box <= kVoltageBox; ++box) {
    const bool single = box >= kSingleBox;
    look.Add(box, Attr::Width, single ? kSingleBoxWidth : kBoxWidth);
    look.Add(box, Attr::Height, kBoxHeight);
    look.Add(box, Attr::NormalPicture, uint16_t(single ? kSingleBoxPicture : kFirstBoxPicture + (box - kFirstBox)));
    look.Add(box, Attr::Font, pages::kGuiFontA);
    look.Add(box, Attr::FontSize, 14);
    look.Add(box, Attr::TextColour, kWhite);
    look.Add(box, Attr::DisabledTextColour, kGrey);
    look.Add(box, Attr::LabelAlign, 1);
  }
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

pages::AttributeTable ReadbackAttributeTable() { return pages::AttributeTable(kLook.entries.data(), kLook.size); }

std::optional<std::u16string> ReadbackBoxText(uint16_t promptToken, uint16_t formId, uint8_t type) {
  if (formId != Adv().currentFormId || BoardInfo().readbackText == nullptr) return std::nullopt;
  return BoardInfo().readbackText(promptToken, type);
}

}  // namespace vorn::features
