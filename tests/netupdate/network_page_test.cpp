// The internet update's page over the dialogs' screen: it opens on the connection choice, a tile
// is chosen by a second press, and a link that cannot come up ends in the result group with its
// texts; Cancel and the result's OK go back to the page it was opened from.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/variables/platform_setup_variable.h"
#include "features/dialogs/own_strings.h"
#include "netupdate/client/client_protocols.h"
#include "netupdate/screens/network_page.h"
#include "platform/uefi/setup_variables.h"
#include "tests/features/dialogs_fixture.h"

namespace vorn::net::test {
namespace {

constexpr const efi::Guid& kNetworkStackGuid = efi::kNetworkStackVariableGuid;
constexpr uint32_t kNvBs = 3;
constexpr size_t kSetupSize = 439;
constexpr size_t kNetworkPolicyByte = 428;
constexpr pages::NodeId kChoiceGroup = 702517, kPppoeGroup = 702527, kResultGroup = 702586;
constexpr pages::NodeId kDhcpTile = 702522, kPppoeTile = 702523, kNextButton = 702525, kCancelButton = 702526;
constexpr pages::NodeId kResultTitle = 702587, kResultText = 702588, kResultOk = 702589;

class NetworkPageTest : public features::test::DialogsTest {
 protected:
  NetworkPageTest() {
    // The driver's own strings, as the firmware carries them, in place of the dialogs' few.
    std::ifstream file(VORN_STRINGS_HPK, std::ios::binary);
    std::vector<uint8_t> strings((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_GE(strings.size(), sizeof(efi::HiiPackageListHeader));
    EXPECT_TRUE(machine().Hii().Database().RemovePackageList(engine::EngineHiiHandle()).ok());
    engine::SetEngineHiiHandle(machine().Hii().Add(strings).value());
    std::vector<uint8_t> stack(8, 0), setup(kSetupSize, 0);
    stack[0] = 1;
    setup[kNetworkPolicyByte] = 6;
    machine().Variables().Seed(u"NetworkStackVar", kNetworkStackGuid, kNvBs, stack);
    machine().Variables().Seed(u"Setup", engine::kPlatformSetupVariableGuid, kNvBs, setup);
    ShowMainPage();
    RunPasses();
  }
  ~NetworkPageTest() override {
    NetUpdatePageRelease();
    // The client the link installed stays for the boot in the firmware; here it goes with the machine.
    ReleaseClient();
  }

  pages::PageItem& Node(pages::NodeId id) {
    pages::PageItem* node = pages::PageItemFindById(*NetUpdatePageTree(), id);
    EXPECT_NE(node, nullptr) << id;
    return *node;
  }
  // A button or tile pressed as the page event callback reports it.
  void Activate(pages::NodeId id) {
    pages::ItemDescriptor& descriptor = *Node(id).descriptor;
    descriptor.payload->callback(descriptor, pages::PageEvent::Of(pages::EventCode::Activate));
    RunPasses();
  }
  bool Visible(pages::NodeId id) {
    toolkit::CView* view = Node(id).View();
    return view != nullptr && view->Visible();
  }
  std::u16string Text(pages::NodeId id) {
    const auto* text = std::get_if<std::u16string>(&Node(id).descriptor->text);
    return text != nullptr ? *text : std::u16string();
  }
};

TEST_F(NetworkPageTest, OpensOnTheChoiceAndATileIsChosenByASecondPressOrNext) {
  NetUpdateOpenPage();
  RunPasses();
  ASSERT_NE(NetUpdatePageTree(), nullptr);
  EXPECT_EQ(pages::GuiShownPage(), NetUpdatePageTree());
  EXPECT_EQ(NetUpdateShownGroup(), kChoiceGroup);
  EXPECT_TRUE(Visible(kChoiceGroup));
  EXPECT_FALSE(Visible(kPppoeGroup));
  EXPECT_FALSE(Visible(kResultGroup));

  Activate(kNextButton);  // nothing highlighted: nothing happens
  EXPECT_EQ(NetUpdateShownGroup(), kChoiceGroup);
  Activate(kDhcpTile);
  Activate(kPppoeTile);  // the highlight moves
  EXPECT_EQ(NetUpdateShownGroup(), kChoiceGroup);
  Activate(kNextButton);
  EXPECT_EQ(NetUpdateShownGroup(), kPppoeGroup);
  EXPECT_TRUE(Visible(kPppoeGroup));
  EXPECT_FALSE(Visible(kChoiceGroup));
}

TEST_F(NetworkPageTest, ALinkThatCannotComeUpEndsInTheResultAndOkGoesBack) {
  NetUpdateOpenPage();
  RunPasses();
  Activate(kDhcpTile);
  Activate(kDhcpTile);  // no network device: the link never comes up
  EXPECT_EQ(NetUpdateShownGroup(), kResultGroup);
  EXPECT_TRUE(Visible(kResultGroup));
  EXPECT_FALSE(Visible(kChoiceGroup));
  EXPECT_EQ(Text(kResultTitle), u"Connection Failed.");
  EXPECT_EQ(Text(kResultText), u"Please check your network connection and try again.");
  Activate(kResultOk);
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());

  NetUpdateOpenPage();  // built anew, on the choice again
  RunPasses();
  EXPECT_EQ(NetUpdateShownGroup(), kChoiceGroup);
  Activate(kCancelButton);
  EXPECT_EQ(pages::GuiShownPage(), mainPage.get());
}

}  // namespace
}  // namespace vorn::net::test
