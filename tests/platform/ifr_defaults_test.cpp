// The standard defaults of a form set's questions laid out as one store's bytes: every kind of
// default a question can carry, the last one standing, questions of other stores and defaults
// computed by an expression left out, a value clipped at the store's end, and packages that are
// not what they claim refused.
#include "platform/ifr/ifr_defaults.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ifr/ifr_builder.h"

namespace vorn::ifr {
namespace {

namespace op = efi::ifr;

constexpr efi::Guid kPrefsGuid = {0x6A0C57D2, 0x3F41, 0x4B8E, {0x91, 0x2D, 0x5C, 0x77, 0x0E, 0xA3, 0x64, 0x18}};
constexpr BufferStoreName kPrefs = {.guid = kPrefsGuid, .name = "Prefs"};
constexpr efi::VarStoreId kPrefsStore = 1;
constexpr efi::VarStoreId kOtherStore = 2;  // same GUID, another name
constexpr uint16_t kPrefsSize = 24;
constexpr efi::StringId kGreeting = 50;

std::u16string_view Texts(efi::StringId token) { return token == kGreeting ? u"Hi" : u""; }

Question In(efi::VarStoreId store, efi::QuestionId id, uint16_t offset) {
  return {.prompt = 2, .help = 3, .id = id, .varStore = store, .offset = offset};
}

std::vector<uint8_t> PrefsForms() {
  IfrBuilder ifr;
  ifr.FormSet({.guid = kPrefsGuid, .title = 1, .help = 1}, [&] {
    ifr.DefaultStore(4, op::default_id::kStandard);
    ifr.VarStoreEfi({.id = kOtherStore, .guid = kPrefsGuid, .name = "Other", .size = 8, .attributes = 7});
    ifr.VarStoreEfi({.id = kPrefsStore, .guid = kPrefsGuid, .name = "Prefs", .size = kPrefsSize, .attributes = 7});
    ifr.Form({.id = 1, .title = 1}, [&] {
      ifr.OneOf(In(kPrefsStore, 0x100, 0), Width::U16, [&] {
        ifr.Option(5, 10);
        ifr.Option(5, 20, op::option_flag::kDefault);
        ifr.Option(5, 30, op::option_flag::kDefaultManufacturing);
      });
      ifr.Numeric(In(kPrefsStore, 0x101, 2), {.width = Width::U8, .min = 0, .max = 99, .step = 1}, [&] {
        ifr.Default(op::default_id::kManufacturing, Value::U8(9));
        ifr.Default(op::default_id::kStandard, Value::U8(7));
      });
      ifr.Checkbox(In(kPrefsStore, 0x102, 3), op::checkbox_flag::kDefault);
      ifr.Checkbox(In(kPrefsStore, 0x103, 4), op::checkbox_flag::kDefaultManufacturing);
      ifr.String(In(kPrefsStore, 0x104, 6), 0, 4, 0,
                 [&] { ifr.Default(op::default_id::kStandard, Value::String(kGreeting)); });
      ifr.OrderedList(In(kPrefsStore, 0x105, 14), 3, 0, Width::U8, [&] {
        for (uint8_t v = 1; v <= 3; ++v) ifr.Option(5, v);
        ifr.Default(op::default_id::kStandard, Value::Buffer({3, 1, 2}));
      });
      // A default option under a condition of its own, then a DEFAULT that overrides it.
      ifr.OneOf(In(kPrefsStore, 0x106, 17), Width::U8, [&] {
        ifr.SuppressIf(True(), [&] { ifr.Option(5, 4, op::option_flag::kDefault); });
        ifr.Option(5, 5);
        ifr.Default(op::default_id::kStandard, Value::U8(5));
      });
      ifr.Numeric(In(kPrefsStore, 0x107, 18), {.width = Width::U16, .min = 0, .max = 999, .step = 1},
                  [&] { ifr.DefaultValue(op::default_id::kStandard, op::value_type::kUint16, Uint16(321)); });
      ifr.Numeric(In(kOtherStore, 0x108, 20), {.width = Width::U8, .min = 0, .max = 255, .step = 1},
                  [&] { ifr.Default(op::default_id::kStandard, Value::U8(0xAA)); });
      ifr.Numeric(In(kPrefsStore, 0x109, 22), {.width = Width::U32, .min = 0, .max = 0xFFFFFFFF, .step = 1},
                  [&] { ifr.Default(op::default_id::kStandard, Value::U32(0x11223344)); });
    });
  });
  EXPECT_TRUE(ifr.Valid());
  return ifr.Package();
}

TEST(IfrDefaults, EachQuestionOfTheStoreHoldsItsStandardDefault) {
  const std::vector<uint8_t> expected = {
      20,   0,                         // one-of: the option marked as the standard default
      7,                               // numeric: the standard DEFAULT, not the manufacturing one
      1,    0,                         // checkboxes: the standard flag, the manufacturing one only
      0,                               // no question
      'H',  0,    'i', 0, 0, 0, 0, 0,  // string: the text its token names, in its width
      3,    1,    2,                   // ordered list: the buffer
      5,                               // the last default given stands
      0,    0,                         // computed by an expression: the browser's to do
      0,    0,                         // no question of this store
      0x44, 0x33,                      // clipped at the store's end
  };
  const auto laid = StandardDefaultsLayout(PrefsForms(), kPrefs, Texts);
  ASSERT_TRUE(laid.ok());
  EXPECT_EQ(*laid, expected);
}

TEST(IfrDefaults, AMissingStoreOrABrokenPackageIsRefused) {
  const std::vector<uint8_t> good = PrefsForms();
  std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  truncated[0] = uint8_t(truncated.size());  // the header agrees; an opcode runs past the end
  truncated[1] = uint8_t(truncated.size() >> 8);
  truncated[2] = 0;
  std::vector<uint8_t> strings = good;
  strings[3] = efi::package_type::kStrings;
  std::vector<uint8_t> strayEnd = good;
  strayEnd.insert(strayEnd.end(), {uint8_t(op::Opcode::End), 2});
  strayEnd[0] = uint8_t(strayEnd.size());
  strayEnd[1] = uint8_t(strayEnd.size() >> 8);

  struct Case {
    const char* what;
    std::vector<uint8_t> package;
    BufferStoreName store;
    Status expected;
  };
  const Case cases[] = {
      {"no such store", good, {.guid = kPrefsGuid, .name = "Pref"}, status::kNotFound},
      {"an opcode past the end", truncated, kPrefs, status::kVolumeCorrupted},
      {"not a forms package", strings, kPrefs, status::kVolumeCorrupted},
      {"an END without a scope", strayEnd, kPrefs, status::kVolumeCorrupted},
      {"no header", {}, kPrefs, status::kVolumeCorrupted},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StandardDefaultsLayout(c.package, c.store, Texts).status(), c.expected) << c.what;
}

}  // namespace
}  // namespace vorn::ifr
