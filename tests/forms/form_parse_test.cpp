// Whole form sets into pages, controls, variables and form-set records.
#include "tests/forms/forms_fixture.h"

namespace vorn::engine::test {
namespace {

constexpr efi::Guid kTinyFormSet = {0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00}};
constexpr efi::Guid kTinyStore = {0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};

Bytes8 GuidBytes(const efi::Guid& g) {
  Bytes8 out(sizeof g);
  std::memcpy(out.data(), &g, sizeof g);
  return out;
}

void Put(Bytes8& to, std::initializer_list<uint8_t> bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }
void Put(Bytes8& to, const efi::Guid& g) {
  const Bytes8 bytes = GuidBytes(g);
  to.insert(to.end(), bytes.begin(), bytes.end());
}

// A form set written out byte by byte from the IFR encoding, apart from the builder.
Bytes8 TinyFormSetBytes() {
  Bytes8 b = {0x0E, 0xA7};  // FORM_SET, 39 bytes, opens a scope
  Put(b, kTinyFormSet);
  Put(b, {0x01, 0x00, 0x02, 0x00, 0x01});  // title, help, one class GUID
  Put(b, kPlatformSetup);
  Put(b, {0x26, 0x1C, 0x01, 0x00});  // VARSTORE_EFI, 28 bytes, id 1
  Put(b, kTinyStore);
  Put(b, {0x07, 0x00, 0x00, 0x00, 0x04, 0x00, 'S', 0x00});                               // attributes, size, "S"
  Put(b, {0x01, 0x86, 0x01, 0x00, 0x03, 0x00});                                          // FORM 1, title 3
  Put(b, {0x05, 0x94, 0x04, 0x00, 0x05, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,  // ONE_OF
          0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  Put(b, {0x09, 0x08, 0x06, 0x00, 0x10, 0x01, 0x05, 0x00});  // option 5, default
  Put(b, {0x29, 0x02});
  Put(b, {0x06, 0x0E, 0x07, 0x00, 0x00, 0x00, 0x11, 0x00, 0x01, 0x00, 0x02, 0x00, 0x04, 0x02});
  Put(b, {0x29, 0x02, 0x29, 0x02});  // the form's END, the form set's END
  return b;
}

TEST(FormParse, TheBuilderWritesTheIfrEncodingAndTheParserReadsIt) {
  IfrBuilder ifr;
  ifr.FormSet({.guid = kTinyFormSet, .title = 1, .help = 2}, [&] {
    ifr.VarStoreEfi({.id = 1, .guid = kTinyStore, .name = "S", .size = 4, .attributes = 7});
    ifr.Form({.id = 1, .title = 3}, [&] {
      ifr.OneOf({.prompt = 4, .help = 5, .id = 0x10, .varStore = 1, .offset = 0}, Width::U16,
                [&] { ifr.Option(6, 5, op::option_flag::kDefault); });
      ifr.Checkbox({.prompt = 7, .id = 0x11, .varStore = 1, .offset = 2, .flags = op::question_flag::kCallback},
                   op::checkbox_flag::kDefaultManufacturing);
    });
  });
  ASSERT_TRUE(ifr.Valid());
  EXPECT_EQ(ifr.Bytes(), TinyFormSetBytes());

  FormsRig rig;
  rig.Publish(ListGuid(1), testfw::FormsPackage(TinyFormSetBytes()));
  ASSERT_TRUE(HiiParseAll().ok());
  EXPECT_EQ(PageControls(1), (std::vector<std::string>{"OneOf q=10 var=1 prompt=4 help=5 mfg=0000 std=0500",
                                                       "Checkbox q=11 var=1 flags=20 prompt=7 ord=2 mfg=01 std=00"}));
  const VariableRecord& store = *Forms().Variable(1);
  EXPECT_EQ(store.guid, kTinyStore);
  EXPECT_EQ(NameOf(store), u"S");
  EXPECT_EQ(store.attributes, 7u);
  EXPECT_EQ(store.size, 4);
  EXPECT_EQ(store.flags, variable_flag::kEfiStore);
  EXPECT_EQ(IfrGetVarOffset(*Forms().Control(1, 1)), 2);
}

// A package may carry several form sets one after another: each gets its pages and its entry on
// the root page.
TEST(FormParse, EveryFormSetOfAPackageIsParsed) {
  IfrBuilder second;
  second.FormSet({.guid = kTuningFormSet, .title = 1},
                 [&] { second.Form({.id = 7, .title = 3}, [&] { second.Text(3); }); });
  Bytes8 both = TinyFormSetBytes();
  const Bytes8 more = second.Bytes();
  both.insert(both.end(), more.begin(), more.end());

  FormsRig rig;
  rig.Publish(ListGuid(1), testfw::FormsPackage(both));
  ASSERT_TRUE(HiiParseAll().ok());
  ASSERT_EQ(Forms().PageCount(), 3u);
  EXPECT_EQ(Forms().Page(1)->formId, 1);
  EXPECT_EQ(Forms().Page(2)->formId, 7);
  EXPECT_EQ(Forms().FormSet(Forms().Page(1)->formSetIndex)->guid, kTinyFormSet);
  EXPECT_EQ(Forms().FormSet(Forms().Page(2)->formSetIndex)->guid, kTuningFormSet);
  const std::vector<std::string> root = PageControls(0);
  EXPECT_EQ(std::count(root.begin(), root.end(), "Ref to=1"), 1);
  EXPECT_EQ(std::count(root.begin(), root.end(), "Ref to=2"), 1);
}

TEST(FormParse, AFormSetsTitleAndHelpAreFoundByItsPackageList) {
  FormsRig rig;
  const efi::HiiHandle handle = rig.Publish(ListGuid(1), testfw::FormsPackage(TinyFormSetBytes()));
  ASSERT_TRUE(HiiParseAll().ok());
  const auto tokens = FormSetTokensByHandle(handle);
  ASSERT_TRUE(tokens.ok());
  EXPECT_EQ(tokens->title, 1);
  EXPECT_EQ(tokens->help, 2);
  int unknown = 0;
  EXPECT_EQ(FormSetTokensByHandle(reinterpret_cast<efi::HiiHandle>(&unknown)).status(), status::kInvalidParameter);
}

TEST(FormParse, SampleFormSetBecomesPagesControlsAndVariables) {
  FormsRig rig;
  const efi::HiiHandle handle = rig.Publish(ListGuid(1), SampleFormSet(), SampleStrings());
  ASSERT_TRUE(HiiParseAll().ok());

  ASSERT_EQ(Forms().PageCount(), 3u);
  // Without setup data the root page holds its placeholder, then an entry for the form set.
  EXPECT_EQ(PageControls(0), (std::vector<std::string>{"None invalid", "None invalid", "Ref to=1"}));
  EXPECT_EQ(Forms().Control(0, 2)->hiiHandle, handle);
  // The form set is another driver's: its first page hangs under the page of other form sets,
  // hidden from the menu pages, with the form set's title.
  EXPECT_EQ(DescribePage(1), "form=1 parent=0 title=1 flags=21");
  EXPECT_EQ(PageControls(1),
            (std::vector<std::string>{
                "Subtitle prompt=5",
                "OneOf q=100 var=1 prompt=6 help=7 mfg=01 std=00",
                "Checkbox q=101 var=1 prompt=10 ord=3 if=SuppressIf mfg=00 std=01",
                "Numeric q=102 var=1 flags=20 prompt=11 ord=3 if=SuppressIf mfg=0000 std=2400 [0]=2400",
                "NoSubmitIf var=1 if=NoSubmitIf",
                "Ref q=103 prompt=21 to=2 ord=8",
            }));
  EXPECT_EQ(DescribePage(2), "form=2 parent=1 title=4");
  EXPECT_EQ(
      PageControls(2),
      (std::vector<std::string>{
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line in two pieces
          "String q=200 var=1 prompt=12 mfg=00000000000000000000000000000000 std=56006f0072006e000000000000000000 "
          "[0]=56006f0072006e000000000000000000",
          "Password q=201 var=1 prompt=14 ord=2",
          "Date q=202 var=1 prompt=15 ord=2",
          "Time q=203 var=2 flags=500 prompt=16 ord=2",
          "OrderedList q=204 var=1 prompt=17 ord=2 mfg=00000000 std=02000100 [0]=02000100",
          "Action q=205 flags=20 prompt=20 ord=6",
      }));
  for (uint32_t p = 1; p < 3; ++p)
    for (uint32_t i = 0; i < Forms().ControlCount(p); ++i) {
      EXPECT_EQ(Forms().Control(p, i)->hiiHandle, handle);
      EXPECT_EQ(Forms().Control(p, i)->pageIndex, p);
    }

  // The form set's "Setup" variable, its store, and the private value of the clock question.
  ASSERT_EQ(Forms().VariableCount(), 3u);
  EXPECT_EQ(NameOf(*Forms().Variable(0)), u"Setup");
  EXPECT_EQ(Forms().Variable(0)->guid, kTuningFormSet);
  EXPECT_EQ(Forms().Variable(0)->attributes, 7u);
  EXPECT_EQ(NameOf(*Forms().Variable(1)), u"Tuning");
  EXPECT_EQ(Forms().Variable(1)->hiiHandle, handle);
  EXPECT_TRUE(IsPrivateValue(*Forms().Variable(2)));
  EXPECT_EQ(Forms().Variable(2)->size, 3);

  ASSERT_EQ(Forms().FormSetCount(), 1u);
  EXPECT_EQ(Forms().FormSet(0)->guid, kTuningFormSet);
  EXPECT_EQ(Forms().FormSet(0)->formSetClass, 1);
  EXPECT_EQ(Forms().FindQuestion(handle, 0x204), Forms().Control(2, 4));
}

TEST(FormParse, FormSetsOfOtherClassesAreRefused) {
  FormsRig rig;
  IfrBuilder other;
  const efi::Guid someClass = {9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
  other.FormSet({.guid = kTinyFormSet, .title = 1, .classGuids = {someClass}},
                [&] { other.Form({.id = 1, .title = 2}, [&] { other.Text(3); }); });
  rig.Publish(ListGuid(1), other);
  rig.Publish(ListGuid(2), SampleFormSet());
  ASSERT_TRUE(HiiParseAll().ok());
  // Only the sample form set's two pages follow the root page.
  ASSERT_EQ(Forms().PageCount(), 3u);
  EXPECT_EQ(Forms().Page(1)->formId, kMainFormId);
  EXPECT_EQ(DynamicPageCount(), 1u);
}

TEST(FormParse, DriverHealthAndSendFormDecideWhichEntryPagesHide) {
  const efi::Guid health = op::kDriverHealthFormSetGuid;
  auto healthForms = [&] {
    IfrBuilder ifr;
    ifr.FormSet({.guid = kTinyFormSet, .title = 7, .classGuids = {health}},
                [&] { ifr.Form({.id = 1, .title = 2}, [&] { ifr.Text(3); }); });
    return ifr;
  };
  {
    FormsRig rig;
    rig.Publish(ListGuid(1), healthForms());
    rig.Publish(ListGuid(2), SampleFormSet());
    ASSERT_TRUE(HiiParseAll().ok());
    // A driver-health page is hidden and not hung under the other form sets; it is not counted.
    EXPECT_EQ(DescribePage(1), "form=1 parent=0 title=7 flags=1");
    EXPECT_EQ(DescribePage(2), "form=1 parent=0 title=1 flags=21");
    EXPECT_EQ(DynamicPageCount(), 1u);
  }
  {
    FormsRig rig;
    const efi::HiiHandle shown[] = {rig.Publish(ListGuid(1), healthForms()), rig.Publish(ListGuid(2), SampleFormSet())};
    const SendFormRun run{.handles = shown, .formSet = kTuningFormSet};
    ASSERT_TRUE(HiiParseAll(&run).ok());
    // SendForm named the sample form set: only its entry page shows.
    EXPECT_EQ(DescribePage(1), "form=1 parent=0 title=7 flags=1");
    EXPECT_EQ(DescribePage(2), "form=1 parent=0 title=1");
  }
}

}  // namespace
}  // namespace vorn::engine::test
