// The wired link's DHCP bring-up against a scripted DHCP4 driver: a lease becomes the interface
// configuration, and a session that ends unbound or never ends is a failure in bounded time that
// leaves no child of the stack behind.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "netupdate/client/cable_link.h"
#include "platform/services/firmware.h"
#include "tests/firmware/machine.h"

namespace vorn::net {
namespace {

constexpr efi::Ipv4Address kLeased = {{192, 0, 2, 111}};
constexpr efi::Ipv4Address kMask = {{255, 255, 255, 0}};
constexpr efi::Ipv4Address kRouter = {{192, 0, 2, 1}};

// One device with a DHCP4 service binding whose child ends its session as told.
class FakeDhcp {
 public:
  // The state the session has when it ends, and after how long; nothing: it never ends.
  std::optional<efi::Dhcp4State> ending = efi::Dhcp4State::Bound;
  uint64_t answerAfter100ns = fw::Milliseconds(1500);
  efi::Dhcp4State initial = efi::Dhcp4State::Stopped;
  int starts = 0;
  int stops = 0;
  int liveChildren = 0;

  explicit FakeDhcp(testfw::Machine& machine) : machine_(machine) {
    binding_.owner = this;
    machine_.Install(&device_, efi::kDhcp4ServiceBindingProtocolGuid, &binding_.face);
  }
  ~FakeDhcp() { machine_.Uninstall(device_, efi::kDhcp4ServiceBindingProtocolGuid, &binding_.face); }
  efi::Handle Device() const { return device_; }

 private:
  struct Binding {
    efi::ServiceBindingProtocol face{Create, Destroy};
    FakeDhcp* owner = nullptr;
  };
  struct Child {
    efi::Dhcp4Protocol face{ModeData, Configure, Start, nullptr, nullptr, Stop, nullptr, nullptr, nullptr};
    FakeDhcp* owner = nullptr;
    efi::Handle handle = nullptr;
    efi::Dhcp4State state = efi::Dhcp4State::Stopped;
  };
  static Child& Of(efi::Dhcp4Protocol* self) { return *reinterpret_cast<Child*>(self); }

  static efi::Status EFIAPI Create(efi::ServiceBindingProtocol* self, efi::Handle* handle) {
    FakeDhcp& owner = *reinterpret_cast<Binding*>(self)->owner;
    if (owner.child_ != nullptr) return efi::status::kAccessDenied;
    owner.child_ = std::make_unique<Child>();
    owner.child_->owner = &owner;
    owner.child_->state = owner.initial;
    owner.machine_.Install(&owner.child_->handle, efi::kDhcp4ProtocolGuid, &owner.child_->face);
    *handle = owner.child_->handle;
    ++owner.liveChildren;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Destroy(efi::ServiceBindingProtocol* self, efi::Handle handle) {
    FakeDhcp& owner = *reinterpret_cast<Binding*>(self)->owner;
    if (owner.child_ == nullptr || owner.child_->handle != handle) return efi::status::kInvalidParameter;
    owner.machine_.Uninstall(handle, efi::kDhcp4ProtocolGuid, &owner.child_->face);
    owner.child_.reset();
    --owner.liveChildren;
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI ModeData(efi::Dhcp4Protocol* self, efi::Dhcp4ModeData* mode) {
    *mode = {};
    mode->state = Of(self).state;
    if (mode->state == efi::Dhcp4State::Bound) {
      mode->clientAddress = kLeased;
      mode->subnetMask = kMask;
      mode->routerAddress = kRouter;
    }
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Configure(efi::Dhcp4Protocol*, const efi::Dhcp4ConfigData*) {
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Start(efi::Dhcp4Protocol* self, efi::Event done) {
    Child& child = Of(self);
    FakeDhcp& owner = *child.owner;
    ++owner.starts;
    child.state = efi::Dhcp4State::Selecting;
    if (!owner.ending) return efi::status::kSuccess;
    const efi::Dhcp4State ending = *owner.ending;
    owner.machine_.Schedule(owner.answerAfter100ns, [&owner, done, ending] {
      if (owner.child_ == nullptr) return;
      owner.child_->state = ending;
      fw::Boot().SignalEvent(done);
    });
    return efi::status::kSuccess;
  }
  static efi::Status EFIAPI Stop(efi::Dhcp4Protocol* self) {
    ++Of(self).owner->stops;
    Of(self).state = efi::Dhcp4State::Stopped;
    return efi::status::kSuccess;
  }

  testfw::Machine& machine_;
  efi::Handle device_ = nullptr;
  Binding binding_;
  std::unique_ptr<Child> child_;
};

TEST(CableLink, ALeaseBecomesTheConfigurationAndAnythingElseFailsInBoundedTime) {
  struct Case {
    const char* what;
    efi::Dhcp4State initial;
    std::optional<efi::Dhcp4State> ending;
    efi::Status expected;
    int starts;
    uint64_t atMost100ns;
  };
  const Case cases[] = {
      {"a lease", efi::Dhcp4State::Stopped, efi::Dhcp4State::Bound, efi::status::kSuccess, 1, fw::Milliseconds(1600)},
      {"a session bound before", efi::Dhcp4State::Bound, std::nullopt, efi::status::kSuccess, 0, fw::Milliseconds(1)},
      // The completion came, but with no lease: a refused request, say.
      {"a session that ended unbound", efi::Dhcp4State::Stopped, efi::Dhcp4State::Init, efi::status::kNoMapping, 1,
       fw::Milliseconds(1600)},
      {"no server", efi::Dhcp4State::Stopped, std::nullopt, efi::status::kTimeout, 1,
       kDhcpWait100ns + fw::Milliseconds(100)},
  };
  for (const Case& c : cases) {
    testfw::Machine machine;
    FakeDhcp dhcp(machine);
    dhcp.initial = c.initial;
    dhcp.ending = c.ending;
    efi::Ip4IpConfigData config{};
    const uint64_t start = machine.Now100ns();
    const auto result = CableInit(machine.Image(), dhcp.Device(), config);
    EXPECT_EQ(result.status(), c.expected) << c.what;
    EXPECT_LE(machine.Now100ns() - start, c.atMost100ns) << c.what;
    EXPECT_EQ(dhcp.starts, c.starts) << c.what;
    EXPECT_EQ(dhcp.liveChildren, 0) << c.what;
    if (c.expected == efi::status::kTimeout) {
      EXPECT_EQ(dhcp.stops, 1) << "the session that never ended is stopped";
    }
    if (result) {
      EXPECT_EQ(config.stationAddress, kLeased) << c.what;
      EXPECT_EQ(config.subnetMask, kMask) << c.what;
      ASSERT_EQ(config.routeTableSize, 1u) << c.what;
      ASSERT_NE(config.routeTable, nullptr) << c.what;
      EXPECT_EQ(config.routeTable->gatewayAddress, kRouter) << c.what;
      EXPECT_EQ(config.routeTable->subnetAddress, efi::Ipv4Address{}) << c.what;
      fw::Boot().FreePool(config.routeTable);
    } else {
      EXPECT_EQ(config.stationAddress, efi::Ipv4Address{}) << "a failed bring-up leaves the configuration alone";
      EXPECT_EQ(config.routeTable, nullptr) << c.what;
    }
  }
}

}  // namespace
}  // namespace vorn::net
