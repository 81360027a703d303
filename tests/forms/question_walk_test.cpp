// Form sets built one feature at a time, parsed, and every record they make stated whole.
#include <functional>

#include "tests/forms/forms_fixture.h"

namespace vorn::engine::test {
namespace {

constexpr efi::VarStoreId kStore = 1;

Question Q(efi::QuestionId id, uint16_t offset = 0, uint8_t flags = 0) {
  return {.prompt = 2, .help = 3, .id = id, .varStore = kStore, .offset = offset, .flags = flags};
}

struct WalkCase {
  const char* name;
  std::function<void(IfrBuilder&)> forms;  // the forms of a form set with one buffer store
  std::vector<std::string> records;        // "page ..." lines, each followed by its controls
};

// The pages from 1 on and their controls, described.
std::vector<std::string> ParsedPages() {
  std::vector<std::string> out;
  for (uint32_t p = 1; p < Forms().PageCount(); ++p) {
    out.push_back("page " + DescribePage(p));
    for (const std::string& line : PageControls(p)) out.push_back(line);
  }
  return out;
}

IfrBuilder FormSetOf(const std::function<void(IfrBuilder&)>& forms) {
  IfrBuilder ifr;
  ifr.FormSet({.guid = kTuningFormSet, .title = 1}, [&] {
    ifr.VarStore({.id = kStore, .guid = kTuningStore, .name = "Tuning", .size = 32});
    forms(ifr);
  });
  return ifr;
}

const WalkCase kWalkCases[] = {
    {"TwoDefaultsOfAOneOf",
     [](IfrBuilder& ifr) {
       ifr.Form({.id = 1, .title = 4}, [&] {
         ifr.OneOf(Q(0x10), Width::U16, [&] {
           ifr.Option(5, 100);
           ifr.Option(6, 200);
           ifr.Default(0x0000, build::Value::U16(100));
           ifr.Default(0x0020, build::Value::U16(200));
         });
         ifr.Numeric(Q(0x11, 2), {.width = Width::U32, .max = 9});
       });
     },
     {"page form=1 parent=0 title=1 flags=21", "OneOf q=10 var=1 prompt=2 help=3 mfg=c800 std=6400 [0]=6400 [20]=c800",
      "Numeric q=11 var=1 prompt=2 help=3 ord=5"}},

    {"CheckboxDefaultFlags",
     [](IfrBuilder& ifr) {
       ifr.Form({.id = 1, .title = 4}, [&] {
         ifr.Checkbox(Q(0x10), op::checkbox_flag::kDefault | op::checkbox_flag::kDefaultManufacturing);
         ifr.Checkbox(Q(0x11, 1), 0);
         ifr.Checkbox(Q(0x12, 2), 0, [&] { ifr.SwitchMark(); });
       });
     },
     {"page form=1 parent=0 title=1 flags=21", "Checkbox q=10 var=1 prompt=2 help=3 mfg=01 std=01",
      "Checkbox q=11 var=1 prompt=2 help=3", "Switch q=12 var=1 prompt=2 help=3"}},

    {"RefsAndFormParents",
     // Form 3 is reached from forms 1 and 2: the later REF's form is its parent. Form 4 is reached
     // from nowhere: a child of the first form. A REF2 keeps its question; a REF after it does not.
     [](IfrBuilder& ifr) {
       ifr.Form({.id = 1, .title = 4}, [&] {
         ifr.Ref({.prompt = 7, .id = 0x20}, 2);
         ifr.Ref({.prompt = 8, .id = 0x21}, {.form = 3, .question = 0x30});
         ifr.Ref({.prompt = 9, .id = 0x22}, 3);
       });
       ifr.Form({.id = 2, .title = 5}, [&] { ifr.Ref({.prompt = 7, .id = 0x23}, 3); });
       ifr.Form({.id = 3, .title = 6}, [&] { ifr.Text(10, 11, 12); });
       ifr.Form({.id = 4, .title = 7}, [&] { ifr.Subtitle(13); });
     },
     {"page form=1 parent=0 title=1 flags=21", "Ref q=20 prompt=7 to=2", "Ref q=21 prompt=8 to=3 toq=30",
      "Ref q=22 prompt=9 to=3", "page form=2 parent=1 title=5", "Ref q=23 prompt=7 to=3",
      "page form=3 parent=2 title=6", "Text prompt=10 help=11", "page form=4 parent=1 title=7", "Subtitle prompt=13"}},

    {"ConditionsChecksAndRules",
     // The first enclosing condition is the outermost; checks inside a question follow it; a
     // RULE's condition is its own expression and leaves none behind.
     [](IfrBuilder& ifr) {
       ifr.Form({.id = 1, .title = 4}, [&] {
         ifr.SuppressIf(build::EqIdVal(0x10, 1), [&] { ifr.GrayOutIf(build::True(), [&] { ifr.Text(5); }); });
         ifr.Rule(7, build::EqIdVal(0x10, 2));
         ifr.Numeric(Q(0x10), {.max = 9}, [&] {
           ifr.InconsistentIf(8, build::EqIdVal(0x10, 3));
           ifr.NoSubmitIf(9, build::EqIdVal(0x10, 4));
         });
         ifr.DisableIf(build::False(), [&] { ifr.Action({.prompt = 6, .id = 0x11}); });
       });
     },
     {"page form=1 parent=0 title=1 flags=21", "Text prompt=5 if=SuppressIf", "Rule q=7 if=EqIdVal",
      "Numeric q=10 var=1 prompt=2 help=3 ord=2", "InconsistentIf var=1 if=InconsistentIf",
      "NoSubmitIf var=1 ord=2 if=NoSubmitIf", "Action q=11 prompt=6 ord=9 if=DisableIf"}},

    {"LockedAndModalTagOutsideQuestions",
     [](IfrBuilder& ifr) {
       ifr.Form({.id = 1, .title = 4}, [&] {
         ifr.Checkbox(Q(0x10), 0);
         ifr.Locked();
         ifr.ModalTag();
         ifr.Checkbox(Q(0x11, 1), 0);
       });
     },
     {"page form=1 parent=0 title=1 flags=31", "Checkbox q=10 var=1 prompt=2 help=3", "None flags=10", "None flags=10",
      "Checkbox q=11 var=1 flags=10 prompt=2 help=3"}},

    {"QuestionFlagsAndRefresh",
     // Read-only, callback and reset-required questions; REFRESH counts five a second up to 255;
     // a date in the real-time clock refreshes; an ACTION hidden while a question is 11 is polled.
     [](IfrBuilder& ifr) {
       ifr.Form({.id = 1, .title = 4}, [&] {
         ifr.Numeric(Q(0x10, 0,
                       op::question_flag::kReadOnly | op::question_flag::kCallback | op::question_flag::kResetRequired),
                     {.max = 9}, [&] { ifr.Refresh(60); });
         ifr.Checkbox(Q(0x11, 1), 0, [&] { ifr.Refresh(2); });
         ifr.Date(Q(0x12, 4), op::date_time_flag::kStorageTime);
         ifr.SuppressIf(build::EqIdVal(0x10, 11), [&] { ifr.Action({.prompt = 6, .id = 0x13}); });
         ifr.SuppressIf(build::EqIdVal(0x10, 12), [&] { ifr.Action({.prompt = 6, .id = 0x14}); });
         ifr.Checkbox(Q(0x15, 2), 0, [&] { ifr.Locked(); });
       });
     },
     {"page form=1 parent=0 title=1 flags=21", "Numeric q=10 var=1 flags=ff38 prompt=2 help=3",
      "Checkbox q=11 var=1 flags=a00 prompt=2 help=3 ord=2", "Date q=12 var=1 flags=500 prompt=2 help=3 ord=4",
      "Action q=13 flags=100 prompt=6 ord=4 if=SuppressIf", "Action q=14 prompt=6 ord=4 if=SuppressIf",
      "Checkbox q=15 var=1 flags=10 prompt=2 help=3 ord=4"}},

    {"SubtitleChildrenKeepTheirOwnValues",
     // A SUBTITLE's children are controls of their own; the SUBTITLE takes neither their variable
     // nor their defaults.
     [](IfrBuilder& ifr) {
       ifr.Form({.id = 1, .title = 4}, [&] {
         ifr.Subtitle(5, 0, 0, [&] {
           ifr.OneOf(Q(0x10, 4), Width::U8, [&] {
             ifr.Option(6, 1, op::option_flag::kDefault);
             ifr.Option(7, 2);
           });
           ifr.Text(8);
         });
       });
     },
     {"page form=1 parent=0 title=1 flags=21", "Subtitle prompt=5", "OneOf q=10 var=1 prompt=2 help=3 mfg=00 std=01",
      "Text prompt=8 ord=3"}},

    {"DefaultsInStorageForm",
     // An ordered list is MaxContainers elements of its options' width; a string's default is its
     // text; a DEFAULT whose value is a constant expression is reduced, any other is computed later.
     [](IfrBuilder& ifr) {
       ifr.Form({.id = 1, .title = 4}, [&] {
         ifr.OrderedList(Q(0x10, 0), 3, 0, Width::U32, [&] {
           ifr.Option(6, 7);
           ifr.Option(7, 8);
           ifr.Default(0, build::Value::Buffer({8, 0, 0, 0, 7, 0, 0, 0}));
         });
         ifr.String(Q(0x11, 12), 0, 2, 0, [&] { ifr.Default(0, build::Value::String(9)); });
         ifr.Numeric(Q(0x12, 16), {.width = Width::U16, .max = 9},
                     [&] { ifr.DefaultValue(0, op::value_type::kUint16, build::Uint8(5)); });
         ifr.Numeric(Q(0x13, 18), {.max = 9},
                     [&] { ifr.DefaultValue(0, op::value_type::kUint8, build::QuestionRef(0x12)); });
       });
     },
     {"page form=1 parent=0 title=1 flags=21",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line in two pieces
      "OrderedList q=10 var=1 prompt=2 help=3 mfg=000000000000000000000000 std=080000000700000000000000 "
      "[0]=080000000700000000000000",
      "String q=11 var=1 prompt=2 help=3 ord=4 mfg=00000000 std=4f004b00 [0]=4f004b00",
      "Numeric q=12 var=1 prompt=2 help=3 ord=6 mfg=0000 std=0500 [0]=0500",
      "Numeric q=13 var=1 flags=40 prompt=2 help=3 ord=12"}},

    {"FormLevelConditionAndFormMaps",
     // A condition around a form becomes the first condition of everything in it; a FORM_MAP with
     // the standard method is marked, one without it takes its first method's title.
     [](IfrBuilder& ifr) {
       ifr.SuppressIf(build::EqIdVal(0x10, 1), [&] {
         ifr.Form({.id = 1, .title = 4}, [&] { ifr.GrayOutIf(build::True(), [&] { ifr.Text(5); }); });
       });
       const efi::Guid other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
       ifr.FormMap(2, {{.title = 6, .method = other}, {.title = 7, .method = op::kStandardFormGuid}},
                   [&] { ifr.Text(8, 0, 0); });
       ifr.FormMap(3, {{.title = 9, .method = other}}, [&] { ifr.Text(10); });
     },
     {"page form=1 parent=0 title=1 flags=21", "Text prompt=5 if=SuppressIf", "page form=2 parent=1 title=7 flags=40",
      "Text prompt=8", "page form=3 parent=1 title=9", "Text prompt=10"}},

    {"DevicePathOfAQuestion",
     [](IfrBuilder& ifr) {
       ifr.Form({.id = 1, .title = 4}, [&] { ifr.Checkbox(Q(0x10), 0, [&] { ifr.VarStoreDevice(12); }); });
     },
     {"page form=1 parent=0 title=1 flags=21", "Checkbox q=10 var=1 prompt=2 help=3 path=12"}},
};

class QuestionWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(QuestionWalk, MakesTheseRecords) {
  FormsRig rig;
  rig.Publish(ListGuid(1), FormSetOf(GetParam().forms), {{9, u"OK"}});
  ASSERT_TRUE(HiiParseAll().ok());
  EXPECT_EQ(ParsedPages(), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(Forms, QuestionWalk, testing::ValuesIn(kWalkCases),
                         [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn::engine::test
