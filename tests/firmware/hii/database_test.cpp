/*
 * Drives the package database through a simulated Machine, partly by the protocol's function table
 * and partly by the C++ methods behind it, and checks listing, exporting, ownership and removal.
 * The notification tests share one callback, Record, which copies what it is given into the
 * recorder installed by the fixture and then runs the test's own `then` hook. That hook is where a
 * test re-enters the database in the middle of a change. Such a test registers first, sets the
 * hook, makes the change and compares the log, clearing it between phases.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/services/firmware.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/hii/hii_services.h"
#include "tests/firmware/hii/packages.h"
#include "tests/firmware/machine.h"

namespace vorn::testfw {
namespace {

namespace pt = efi::package_type;
namespace hn = efi::hii_notify;

const efi::Guid kListA = {0x2D0A6B11, 0x7C3E, 0x4F52, {0x81, 0x9A, 0x0B, 0x3C, 0x5D, 0x6E, 0x7F, 0x01}};
const efi::Guid kListB = {0x2D0A6B12, 0x7C3E, 0x4F52, {0x81, 0x9A, 0x0B, 0x3C, 0x5D, 0x6E, 0x7F, 0x02}};
const efi::Guid kTagGuid = {0x2D0A6B13, 0x7C3E, 0x4F52, {0x81, 0x9A, 0x0B, 0x3C, 0x5D, 0x6E, 0x7F, 0x03}};
// Belongs to no package in any list, so a query by it has to find nothing.
const efi::Guid kVendor = {0x2D0A6B14, 0x7C3E, 0x4F52, {0x81, 0x9A, 0x0B, 0x3C, 0x5D, 0x6E, 0x7F, 0x04}};
const uint8_t kFormsV1[] = {0x0E, 0xA7, 0x01};  // stand-in IFR bytes; the database does not read them
// Differs from kFormsV1 in length and content, so the bytes a callback copied tell which of the
// two packages it was given.
const uint8_t kFormsV2[] = {0x0E, 0xA7, 0x02, 0x03};

// Two packages, the forms first and then English strings with the one string 1. The notification
// tests depend on this order: the forms are announced while the strings are still to come.
std::vector<uint8_t> FormsAndStrings(const efi::Guid& guid, Bytes ifr = kFormsV1) {
  return PackageListBuilder(guid).Forms(ifr).Strings("en-US", {{1, u"Title"}}).Build();
}

TEST(HiiDatabase, ListsExportsAndNamesTheDriverOfEachList) {
  Machine machine;
  const auto located = fw::LocateProtocol<efi::HiiDatabaseProtocol>(efi::kHiiDatabaseProtocolGuid);
  ASSERT_TRUE(located.ok());
  const efi::HiiDatabaseProtocol* db = located.value();
  const DevicePathBytes path = Path({PciNode(3, 0)});
  // Starts null, so that installing the device path creates the handle that then serves as the
  // first list's driver.
  efi::Handle driver = nullptr;
  ASSERT_EQ(machine.Install(&driver, efi::kDevicePathProtocolGuid, const_cast<uint8_t*>(path.data())),
            efi::status::kSuccess);

  const auto formsList = FormsAndStrings(kListA);
  efi::HiiHandle forms = nullptr, tagged = nullptr;
  ASSERT_EQ(
      db->NewPackageList(db, reinterpret_cast<const efi::HiiPackageListHeader*>(formsList.data()), driver, &forms),
      efi::status::kSuccess);
  tagged = machine.Hii().Add(PackageListBuilder(kListB).Package(GuidPackage(kTagGuid)).Build()).value();

  // One driver may not add a second list of the same GUID; another driver may.
  EXPECT_EQ(machine.Hii().Add(formsList, driver).status(), efi::status::kInvalidParameter);
  // The same bytes pass without the driver: what may not repeat is the pair of GUID and driver,
  // not the GUID alone.
  const efi::HiiHandle copy = machine.Hii().Add(formsList).value();

  struct Query {
    uint8_t type;
    const efi::Guid* guid;
    std::vector<efi::HiiHandle> expected;
  };
  // The expected handles stand in the order the lists were added, and the vectors are compared in
  // that order.
  const Query queries[] = {
      {pt::kAll, nullptr, {forms, tagged, copy}}, {pt::kForms, nullptr, {forms, copy}},
      {pt::kDevicePath, nullptr, {forms}},  // only the list given a driver with a device path
      {pt::kGuid, &kTagGuid, {tagged}},           {pt::kGuid, &kVendor, {}},
  };
  // Each query is made twice, as a protocol caller would: a length of 0 with no buffer returns the
  // size needed, in bytes and not in handles, and the second call fills a buffer of that size.
  // Three lists with 8-byte handles need 24.
  for (const Query& q : queries) {
    uintptr_t length = 0;
    const efi::Status sized = db->ListPackageLists(db, q.type, q.guid, &length, nullptr);
    // No match is an error of its own rather than a length of zero, so there is no second call to
    // make.
    if (q.expected.empty()) {
      EXPECT_EQ(sized, efi::status::kNotFound);
      continue;
    }
    ASSERT_EQ(sized, efi::status::kBufferTooSmall) << int(q.type);
    ASSERT_EQ(length, q.expected.size() * sizeof(efi::HiiHandle));
    std::vector<efi::HiiHandle> handles(q.expected.size());
    ASSERT_EQ(db->ListPackageLists(db, q.type, q.guid, &length, handles.data()), efi::status::kSuccess);
    EXPECT_EQ(handles, q.expected) << int(q.type);
  }
  uintptr_t length = 0;
  // A GUID query has to say which GUID; leaving it out is a caller's mistake, not a wildcard.
  EXPECT_EQ(db->ListPackageLists(db, pt::kGuid, nullptr, &length, nullptr), efi::status::kInvalidParameter);

  // The export is header, packages in order, the device path package from the driver, end.
  uintptr_t size = 0;
  ASSERT_EQ(db->ExportPackageLists(db, forms, &size, nullptr), efi::status::kBufferTooSmall);
  std::vector<uint8_t> exported(size);
  ASSERT_EQ(db->ExportPackageLists(db, forms, &size, reinterpret_cast<efi::HiiPackageListHeader*>(exported.data())),
            efi::status::kSuccess);
  const auto expected = PackageListBuilder(kListA)
                            .Forms(kFormsV1)
                            .Strings("en-US", {{1, u"Title"}})
                            .Package(DevicePathPackage(path))
                            .Build();
  EXPECT_EQ(exported, expected);
  // `size` still holds the length of the first export and must go back to zero to make this a pure
  // size query. A null handle asks for all lists, and their separate sizes simply add up.
  size = 0;
  ASSERT_EQ(db->ExportPackageLists(db, nullptr, &size, nullptr), efi::status::kBufferTooSmall);
  EXPECT_EQ(size, exported.size() + machine.Hii().Database().Export(tagged)->size() +
                      machine.Hii().Database().Export(copy)->size());

  efi::Handle owner = nullptr;
  ASSERT_EQ(db->GetPackageListHandle(db, forms, &owner), efi::status::kSuccess);
  EXPECT_EQ(owner, driver);
  // After the removal the handle is unknown, and the operations report that differently: a second
  // removal and an export say not found, the driver lookup says invalid parameter.
  ASSERT_EQ(db->RemovePackageList(db, forms), efi::status::kSuccess);
  EXPECT_EQ(db->RemovePackageList(db, forms), efi::status::kNotFound);
  EXPECT_EQ(db->GetPackageListHandle(db, forms, &owner), efi::status::kInvalidParameter);
  size = 0;
  EXPECT_EQ(db->ExportPackageLists(db, forms, &size, nullptr), efi::status::kNotFound);
}

// ---- Notifications ---------------------------------------------------------------------------

struct Seen {
  uint8_t type;
  efi::HiiHandle list;
  efi::HiiDatabaseNotifyType kind;
  // A copy taken during the call, so it can still be compared after the database has replaced or
  // dropped the package.
  std::vector<uint8_t> package;
  bool operator==(const Seen&) const = default;
};

// What callbacks saw, and what the test makes them do; a callback has no context pointer.
struct Recorder {
  std::vector<Seen> seen;
  // Runs after its call was recorded, so whatever a nested change triggers comes later in `seen`
  // than the call that caused it.
  std::function<void(const Seen&)> then;
};
// Set and cleared by the fixture. Record uses it without a null check, so the callback may run
// only while a fixture is alive.
Recorder* recorder = nullptr;

efi::Status EFIAPI Record(uint8_t type, const efi::Guid*, const efi::HiiPackageHeader* package, efi::HiiHandle list,
                          efi::HiiDatabaseNotifyType kind) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(package);
  // The package's length counts its header, so copying from the header's address takes the whole
  // package.
  Seen seen{type, list, kind, std::vector<uint8_t>(bytes, bytes + package->Length())};
  recorder->seen.push_back(seen);
  // The hook gets the local copy, not the element in the log: a nested call appends to `seen`,
  // which may move its elements while the hook still reads its argument.
  if (recorder->then) recorder->then(seen);
  return efi::status::kSuccess;
}

class HiiNotifications : public ::testing::Test {
 protected:
  HiiNotifications() { recorder = &log_; }
  ~HiiNotifications() override { recorder = nullptr; }

  efi::Handle Register(uint8_t type, efi::HiiDatabaseNotifyType kind, const efi::Guid* guid = nullptr) {
    efi::Handle handle = nullptr;
    EXPECT_EQ(db_->RegisterPackageNotify(db_, type, guid, Record, kind, &handle), efi::status::kSuccess);
    return handle;
  }
  // Reduces the log to its kinds, for checks where the number and order of calls matter and the
  // contents do not.
  std::vector<efi::HiiDatabaseNotifyType> Kinds() const {
    std::vector<efi::HiiDatabaseNotifyType> kinds;
    for (const Seen& s : log_.seen) kinds.push_back(s.kind);
    return kinds;
  }

  Machine machine_;
  // This and db_ are taken from machine_, so they must stay declared after it: members are
  // initialised in order of declaration.
  HiiDatabase& database_ = machine_.Hii().Database();
  const efi::HiiDatabaseProtocol* db_ = machine_.Hii().DatabaseProtocol();
  Recorder log_;
};

TEST_F(HiiNotifications, EachChangeCallsTheRegistrationsOfItsKindPackageByPackage) {
  for (auto kind : {hn::kNewPack, hn::kRemovePack, hn::kAddPack, hn::kExportPack}) Register(pt::kForms, kind);
  // Strings are watched for new packages alone, so the removal at the end logs the forms and
  // nothing for the strings package that goes with them.
  Register(pt::kStrings, hn::kNewPack);
  const efi::Handle both = Register(pt::kForms, hn::kNewPack | hn::kAddPack);  // matches neither, as in real firmware

  const efi::HiiHandle list = database_.NewPackageList(FormsAndStrings(kListA)).value();
  ASSERT_EQ(log_.seen.size(), 2u);
  EXPECT_EQ(log_.seen[0], (Seen{pt::kForms, list, hn::kNewPack, FormsPackage(kFormsV1)}));
  EXPECT_EQ(log_.seen[1].type, pt::kStrings);

  // An update replaces the packages of the types it brings: the old forms go, the new come.
  log_.seen.clear();
  // The removal is announced with the old bytes and before the addition, so the log shows V1
  // leaving and then V2 arriving.
  ASSERT_TRUE(database_.UpdatePackageList(list, PackageListBuilder(kListA).Forms(kFormsV2).Build()).ok());
  ASSERT_EQ(log_.seen.size(), 2u);
  EXPECT_EQ(log_.seen[0], (Seen{pt::kForms, list, hn::kRemovePack, FormsPackage(kFormsV1)}));
  EXPECT_EQ(log_.seen[1], (Seen{pt::kForms, list, hn::kAddPack, FormsPackage(kFormsV2)}));
  EXPECT_EQ(machine_.Hii().String(list, 1).value(), u"Title") << "the strings were not in the update";

  // Export notifies only once something was really exported.
  log_.seen.clear();
  uintptr_t size = 0;
  ASSERT_EQ(db_->ExportPackageLists(db_, list, &size, nullptr), efi::status::kBufferTooSmall);
  EXPECT_TRUE(log_.seen.empty());
  std::vector<uint8_t> buffer(size);
  ASSERT_EQ(db_->ExportPackageLists(db_, list, &size, reinterpret_cast<efi::HiiPackageListHeader*>(buffer.data())),
            efi::status::kSuccess);
  EXPECT_EQ(Kinds(), std::vector<efi::HiiDatabaseNotifyType>{hn::kExportPack});

  log_.seen.clear();
  // This registration caused no call, yet it exists until now: the first unregistering succeeds
  // and the second finds nothing.
  ASSERT_EQ(db_->UnregisterPackageNotify(db_, both), efi::status::kSuccess);
  EXPECT_EQ(db_->UnregisterPackageNotify(db_, both), efi::status::kNotFound);
  ASSERT_TRUE(database_.RemovePackageList(list).ok());
  // V2 is what the update left in the list; V1 had its removal announced then and is not mentioned
  // again.
  EXPECT_EQ(log_.seen, (std::vector<Seen>{{pt::kForms, list, hn::kRemovePack, FormsPackage(kFormsV2)}}));

  efi::Handle handle = nullptr;
  // A GUID belongs with the GUID package type and nowhere else: given for forms it is refused, and
  // so is a GUID registration that lacks one.
  EXPECT_EQ(db_->RegisterPackageNotify(db_, pt::kForms, &kTagGuid, Record, hn::kNewPack, &handle),
            efi::status::kInvalidParameter);
  EXPECT_EQ(db_->RegisterPackageNotify(db_, pt::kGuid, nullptr, Record, hn::kNewPack, &handle),
            efi::status::kInvalidParameter);
}

// The list is in the database from its first package on, but its later packages are not yet:
// a callback for the forms that looks for the strings does not find them.
TEST_F(HiiNotifications, ANewListIsVisibleToItsCallbacksOnePackageAtATime) {
  Register(pt::kForms, hn::kNewPack);
  // Starts as the wrong answer, so the test fails if the callback does not run at all.
  efi::Status stringDuringNotify = efi::status::kSuccess;
  std::vector<efi::HiiHandle> listed;
  log_.then = [&](const Seen& seen) {
    listed = database_.ListPackageLists();
    stringDuringNotify = machine_.Hii().String(seen.list, 1).status();
  };
  const efi::HiiHandle list = database_.NewPackageList(FormsAndStrings(kListA)).value();
  EXPECT_EQ(listed, std::vector<efi::HiiHandle>{list});
  EXPECT_EQ(stringDuringNotify, efi::status::kNotFound);
  EXPECT_EQ(machine_.Hii().String(list, 1).value(), u"Title");
}

TEST_F(HiiNotifications, CallbacksMayAddAndRemoveListsWhileTheyAreCalled) {
  Register(pt::kForms, hn::kNewPack);
  Register(pt::kForms, hn::kRemovePack);
  Register(pt::kStrings, hn::kNewPack);

  // Removing the list being added, and adding another, from its first package's callback: the
  // rest of the first list is never added.
  efi::HiiHandle added = nullptr;
  bool reentered = false;
  log_.then = [&](const Seen& seen) {
    // The list added below calls this hook again for its own forms. The exchange is evaluated
    // last, so just a matching call sets the flag, and the second match returns at once instead of
    // recursing.
    if (seen.kind != hn::kNewPack || seen.type != pt::kForms || std::exchange(reentered, true)) return;
    EXPECT_EQ(db_->RemovePackageList(db_, seen.list), efi::status::kSuccess);
    added = database_.NewPackageList(PackageListBuilder(kListB).Forms(kFormsV2).Build()).value();
  };
  // The call still succeeds and returns a handle, although the list behind it was removed before
  // the call ended.
  const efi::HiiHandle first = database_.NewPackageList(FormsAndStrings(kListA)).value();
  EXPECT_EQ(database_.ListPackageLists(), std::vector<efi::HiiHandle>{added});
  std::vector<std::pair<efi::HiiHandle, efi::HiiDatabaseNotifyType>> order;
  for (const Seen& s : log_.seen) order.emplace_back(s.list, s.kind);
  // The removal is announced from inside the first call. The strings are registered too, but no
  // entry for them follows, which shows that the rest of the list was dropped.
  EXPECT_EQ(order, (std::vector<std::pair<efi::HiiHandle, efi::HiiDatabaseNotifyType>>{
                       {first, hn::kNewPack}, {first, hn::kRemovePack}, {added, hn::kNewPack}}));

  // A removal re-entered from its own callback, by a callback that also unregisters itself and
  // registers another: each package goes once, and the new registration joins in time.
  log_.seen.clear();
  // The earlier hook is still set here, but its flag is used up, so it returns without doing
  // anything.
  const efi::HiiHandle twoForms =
      database_.NewPackageList(PackageListBuilder(kListA).Forms(kFormsV1).Forms(kFormsV2).Build()).value();
  log_.seen.clear();
  int removals = 0;
  log_.then = [&](const Seen& seen) {
    // The counter lets just the first removal call re-enter; the second one is recorded and goes
    // no further.
    if (seen.kind != hn::kRemovePack || removals++ > 0) return;
    EXPECT_EQ(db_->RemovePackageList(db_, seen.list), efi::status::kSuccess);
  };
  ASSERT_TRUE(database_.RemovePackageList(twoForms).ok());
  // Two removals of the same two-package list overlap, yet there are two calls and not four:
  // whichever removal announces the second package, the other does not repeat it.
  EXPECT_EQ(Kinds(), (std::vector<efi::HiiDatabaseNotifyType>{hn::kRemovePack, hn::kRemovePack}));
  EXPECT_EQ(log_.seen[0].package, FormsPackage(kFormsV1));
  EXPECT_EQ(log_.seen[1].package, FormsPackage(kFormsV2));
  EXPECT_EQ(database_.ListPackageLists(), std::vector<efi::HiiHandle>{added});
}

TEST_F(HiiNotifications, ARegistrationChangedDuringACallIsHonouredFromTheNextPackage) {
  efi::Handle self = Register(pt::kForms, hn::kNewPack);
  log_.then = [&](const Seen&) {
    // Null marks the registration as gone, so a further call would not try to unregister it twice.
    if (self == nullptr) return;
    EXPECT_EQ(db_->UnregisterPackageNotify(db_, self), efi::status::kSuccess);
    self = nullptr;
  };
  database_.NewPackageList(PackageListBuilder(kListA).Forms(kFormsV1).Forms(kFormsV2).Build()).value();
  EXPECT_EQ(log_.seen.size(), 1u) << "unregistered after the first package";
}

TEST(HiiMachine, TheProtocolsComeWithTheOptionOnly) {
  {
    Machine machine;
    for (const efi::Guid* guid : {&efi::kHiiDatabaseProtocolGuid, &efi::kHiiStringProtocolGuid,
                                  &efi::kHiiFontProtocolGuid, &efi::kHiiConfigRoutingProtocolGuid})
      EXPECT_NE(machine.Find(machine.Hii().Handle(), *guid), nullptr);
  }
  // The same lookup that succeeds on a default machine must now find nothing, so code that has to
  // work without these protocols can be tested on such a machine.
  Machine::Options bare;
  bare.withHii = false;
  Machine machine(bare);
  EXPECT_EQ(fw::LocateProtocol<efi::HiiDatabaseProtocol>(efi::kHiiDatabaseProtocolGuid).status(),
            efi::status::kNotFound);
}

}  // namespace
}  // namespace vorn::testfw
