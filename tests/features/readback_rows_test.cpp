// The DRAM read-back boxes on the tuning tab as the Advanced mode builds it over a family-15h
// memory controller: each box keeps the look the engine rows' table gives it (its picture, size,
// title size and title place), with the rows' face added, and keeps it when the page's lists are
// brought in step again.
#include <gtest/gtest.h>

#include "board/forms/board_forms.h"
#include "features/board/board_registers.h"
#include "features/modes/advanced_mode.h"
#include "pages/bridge/special_rows.h"
#include "pages/front/gui_fonts.h"
#include "pages/widgets/controls/labelled_picture_box.h"
#include "platform/uefi/protocols/platform_interfaces.h"
#include "tests/features/advanced_fixture.h"
#include "tests/firmware/simulated_hardware.h"

namespace vorn::features::test {
namespace {

namespace reg = board_registers;
using pages::Attr;
using pages::AttributeList;
using pages::PageItem;

constexpr uint8_t kFamily15h = 1;
struct DataPort {
  static efi::Status EFIAPI Read(efi::PlatformDataPort*, uint32_t, uint8_t* value) {
    *value = kFamily15h;
    return efi::status::kSuccess;
  }
};

class ReadbackRowsTest : public AdvancedTest {
 protected:
  ReadbackRowsTest() {
    EXPECT_EQ(machine().Install(&portHandle, efi::kPlatformDataPortGuid, &port), efi::status::kSuccess);
    hardware.SetPciConfig(reg::kEcamBase, reg::kDramController, 0x040, 1);
    hardware.SetPciConfig(reg::kEcamBase, reg::kDramController, 0x200, 0x2A0C0B16);
  }
  ~ReadbackRowsTest() override { machine().Uninstall(portHandle, efi::kPlatformDataPortGuid, &port); }

  static std::vector<const PageItem*> Boxes(const PageItem& list) {
    std::vector<const PageItem*> boxes;
    pages::PageItemWalk(const_cast<PageItem&>(list), [&](PageItem& node) {
      if (node.nodeId >= 30783 && node.nodeId <= 30788) boxes.push_back(&node);
    });
    return boxes;
  }
  // The value the node's list gives an id at last (a later record wins), or nothing.
  static std::optional<int32_t> Last(const AttributeList& list, Attr id) {
    std::optional<int32_t> value;
    for (const pages::AttributeRecord& record : list)
      if (record.id == id) value = record.I32();
    return value;
  }
  static bool HasFont(const AttributeList& list, const efi::Guid& font) {
    for (const pages::AttributeRecord& record : list)
      if (record.id == Attr::Font && record.Guid() == font) return true;
    return false;
  }

  testfw::SimulatedHardware hardware;
  efi::PlatformDataPort port{DataPort::Read};
  efi::Handle portHandle = nullptr;
};

TEST_F(ReadbackRowsTest, TheBoxesKeepTheEngineRowsLookAndTheRowsFace) {
  Open(board::form::kTuning);
  PageItem* list = AdvFindPageListByFormId(board::form::kTuning);
  ASSERT_NE(list, nullptr);
  const auto boxes = Boxes(*list);
  ASSERT_FALSE(boxes.empty()) << "the tuning tab's memory timings have read-backs";

  const auto expectTableLook = [&](const char* when) {
    for (const PageItem* box : Boxes(*list)) {
      const AttributeList& look = box->attributes;
      const bool single = box->nodeId >= 30787;
      EXPECT_EQ(Last(look, Attr::Width), single ? 60 : 50) << when << ", box " << box->nodeId;
      EXPECT_EQ(Last(look, Attr::Height), 28) << when;
      EXPECT_EQ(Last(look, Attr::NormalPicture), single ? 272 : 268 + int32_t(box->nodeId - 30783)) << when;
      EXPECT_EQ(Last(look, Attr::FontSize), single ? 12 : 10) << when << ", box " << box->nodeId;
      if (!single) {
        EXPECT_EQ(Last(look, pages::kTitleX), 0) << when << ", box " << box->nodeId;
        EXPECT_EQ(Last(look, pages::kTitleY), 10) << when << ", box " << box->nodeId;
      }
      EXPECT_EQ(Last(look, Attr::LabelAlign), std::nullopt) << when << ": the table places the title";
      EXPECT_TRUE(HasFont(look, pages::kGuiFontA)) << when << ": the rows' face";
    }
  };
  expectTableLook("built");

  // Shown again after its lists changed: the sync brings the rows in step and leaves the boxes be.
  Press(efi::scan::kRight);
  Press(efi::scan::kLeft);
  ASSERT_EQ(Adv().currentFormId, board::form::kTuning);
  expectTableLook("shown again");
}

}  // namespace
}  // namespace vorn::features::test
