// Malformed forms from another driver: the form set is refused whole, the others still parse.
#include <functional>

#include "forms/ifr/ifr_check.h"
#include "tests/forms/forms_fixture.h"

namespace vorn::engine::test {
namespace {

constexpr efi::Guid kHostileFormSet = {0xBAD0BAD0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// A form set whose form holds `inner` as it stands.
Bytes8 FormHolding(const Bytes8& inner) {
  // The Text ahead of `inner` is well formed, so a parser that kept what it had read before the
  // bad opcode would leave a page behind. Raw puts the bytes in unchanged, and the result has no
  // package header yet.
  IfrBuilder ifr;
  ifr.FormSet({.guid = kHostileFormSet, .title = 1}, [&] {
    ifr.Form({.id = 1, .title = 2}, [&] {
      ifr.Text(3);
      ifr.Raw(inner);
    });
  });
  return ifr.Bytes();
}

// The 11 bytes behind an opcode's two-byte header: prompt 2, help 3, the id in little-endian
// order, store 1, offset 0 and flags 0. An opcode of length 13 therefore ends exactly where its
// own fields would begin.
Bytes8 QuestionHeader(efi::QuestionId id) { return {2, 0, 3, 0, uint8_t(id), uint8_t(id >> 8), 1, 0, 0, 0, 0}; }

Bytes8 Concat(std::initializer_list<Bytes8> parts) {
  Bytes8 out;
  for (const Bytes8& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Opens `depth` SuppressIf scopes around one Text and closes them again, so the IFR is balanced
// and only its depth is unusual. The form set and the form add two more: Nested(48) has 50 open
// scopes at the Text.
Bytes8 Nested(int depth) {
  IfrBuilder ifr;
  ifr.FormSet({.guid = kHostileFormSet, .title = 1}, [&] {
    ifr.Form({.id = 1, .title = 2}, [&] {
      for (int i = 0; i < depth; ++i) ifr.BeginCondition(op::Opcode::SuppressIf, build::False());
      ifr.Text(3);
      for (int i = 0; i < depth; ++i) ifr.End();
    });
  });
  return ifr.Bytes();
}

struct HostileCase {
  const char* name;
  Bytes8 ifr;
};

// A length byte of 0 would keep a walk on the same opcode, and 1 is less than the two-byte header.
// The widths 0x05 and 0x0C set bits above the two low ones that encode the size. A password of
// 0xFFFF characters takes 131070 bytes, more than 16 bits can count.
HostileCase Cases[] = {
    {"ZeroLengthOpcode", FormHolding({uint8_t(op::Opcode::Text), 0x00, 2, 0, 3, 0})},
    {"OpcodeLengthOfOne", FormHolding({uint8_t(op::Opcode::Subtitle), 0x01})},
    {"OpcodePastTheEnd",
     [] {
       Bytes8 b = FormHolding({});
       // The bytes end in two ENDs of two bytes each, so the cut leaves a lone opcode byte with no
       // length behind it.
       b.resize(b.size() - 3);  // the form's END and half the form set's: the last length runs out
       return b;
     }()},
    {"ScopeThatNeverCloses",
     [] {
       Bytes8 b = FormHolding({});
       // Removes exactly one END. The opcodes that remain are whole, and only the form set's scope
       // is still open when the bytes run out.
       b.resize(b.size() - 2);
       return b;
     }()},
    {"QuestionShorterThanItsFields", FormHolding(Concat({{uint8_t(op::Opcode::OneOf), 13}, QuestionHeader(0x10)}))},
    {"WidthAboveEightBytes",
     FormHolding(Concat({{uint8_t(op::Opcode::Numeric), 17}, QuestionHeader(0x10), {0x05, 0, 0, 0}}))},
    {"WidthBitsBeyondTheSize",
     FormHolding(Concat({{uint8_t(op::Opcode::OneOf), 17}, QuestionHeader(0x10), {0x0C, 0, 0, 0}}))},
    {"OptionValueShorterThanItsType",
     FormHolding({uint8_t(op::Opcode::OneOfOption), 7, 4, 0, 0, op::value_type::kUint64, 1})},
    {"DefaultValueShorterThanItsType",
     FormHolding({uint8_t(op::Opcode::Default), 6, 0, 0, op::value_type::kUint32, 1})},
    {"ListCountBeyondTheOpcode",
     [] {
       IfrBuilder ifr;
       ifr.FormSet({.guid = kHostileFormSet, .title = 1}, [&] {
         ifr.Form({.id = 1, .title = 2}, [&] {
           // The opcode is 10 bytes long: header, question id and count take 6, leaving room for
           // the two values 1 and 2. The count says 0x03E8, which is 1000.
           ifr.SuppressIf(build::RawExpression({uint8_t(op::Opcode::EqIdValList), 10, 0x10, 0, 0xE8, 0x03, 1, 0, 2, 0}),
                          [&] { ifr.Text(3); });
         });
       });
       return ifr.Bytes();
     }()},
    {"ClassGuidsBeyondTheFormSet",
     [] {
       Bytes8 b = FormHolding({});
       // FORM_SET is the first opcode, so a field's offset in the struct is also its offset in the
       // bytes.
       b[offsetof(op::FormSet, flags)] = 3;  // three class GUIDs, room for one
       return b;
     }()},
    {"VarStoreNameWithoutEnd",
     [] {
       IfrBuilder ifr;
       ifr.FormSet({.guid = kHostileFormSet, .title = 1}, [&] {
         // 16 + 2 + 2 bytes of fixed fields. The name behind them fills the opcode to its end
         // without a NUL, so a search for one would run on into the FORM.
         Bytes8 store(20, 0);  // GUID, id, size
         store.insert(store.end(), {'S', 'e', 't'});
         ifr.Opcode(op::Opcode::VarStore, store);
         ifr.Form({.id = 1, .title = 2}, [&] { ifr.Text(3); });
       });
       return ifr.Bytes();
     }()},
    {"PasswordTooWideToStore",
     FormHolding(Concat({{uint8_t(op::Opcode::Password), 17}, QuestionHeader(0x10), {0, 0, 0xFF, 0xFF}}))},
    {"ScopesNestedDeeperThanFifty", Nested(49)},  // with the FORM_SET and the FORM, 51 open scopes
};

class HostileIfr : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileIfr, IsRefusedAndTheOtherFormSetsStillParse) {
  FormsRig rig;
  rig.Publish(ListGuid(1), testfw::FormsPackage(GetParam().ifr));
  const efi::HiiHandle good = rig.Publish(ListGuid(2), SampleFormSet(), SampleStrings());
  ASSERT_TRUE(HiiParseAll().ok());
  // Page 0 exists besides the forms, so the two sample forms make three pages and the refused form
  // set adds none. The ASSERT also guards the page lookups that follow.
  ASSERT_EQ(Forms().PageCount(), 3u);
  EXPECT_EQ(Forms().Page(1)->hiiHandle, good);
  EXPECT_EQ(Forms().ControlCount(1), 6u);
  EXPECT_EQ(Forms().ControlCount(2), 6u);
  ASSERT_EQ(FormSetEntries().size(), 1u);
  EXPECT_EQ(FormSetEntries()[0]->handle, good);
}

// gtest builds test names from this string, so case names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Forms, HostileIfr, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(HostileIfr, FiftyOpenScopesAreStillFollowed) {
  FormsRig rig;
  // The counterpart of the Nested(49) case, one scope less, which pins the limit from both sides.
  rig.Publish(ListGuid(1), testfw::FormsPackage(Nested(48)));
  ASSERT_TRUE(HiiParseAll().ok());
  ASSERT_EQ(Forms().PageCount(), 2u);
  EXPECT_EQ(PageControls(1), std::vector<std::string>{"Text prompt=3 if=SuppressIf"});
}

TEST(HostileIfr, AFormWithoutAScopeEndsWithTheFormSet) {
  // A FORM that opens no scope, and behind the form set's END bytes that are no part of it (an
  // opcode of length 0): the walk of the form stops at the form set's END.
  const Bytes8 formWithoutScope = {uint8_t(op::Opcode::Form), sizeof(op::Form), 1, 0, 2, 0};
  IfrBuilder ifr;
  ifr.FormSet({.guid = kHostileFormSet, .title = 1}, [&] {
    ifr.Raw(formWithoutScope);
    ifr.Text(3);
  });
  Bytes8 bytes = ifr.Bytes();
  // These bytes are counted in the package, because FormsPackage wraps all it is given; only the
  // form set's END separates them from the form.
  bytes.insert(bytes.end(), {uint8_t(op::Opcode::Text), 0x00, uint8_t(op::Opcode::End), 2});
  FormsRig rig;
  rig.Publish(ListGuid(1), testfw::FormsPackage(bytes));
  ASSERT_TRUE(HiiParseAll().ok());
  ASSERT_EQ(Forms().PageCount(), 2u);
  EXPECT_EQ(PageControls(1), std::vector<std::string>{"Text prompt=3"});
}

TEST(HostileIfr, APackageLongerThanItsBytesIsRefused) {
  Bytes8 package = testfw::FormsPackage(SampleFormSet().Bytes());
  // The uncut package passes, so the refusal below comes from the missing byte alone.
  EXPECT_TRUE(IfrFormsPackageCheck(package).ok());
  package.pop_back();
  EXPECT_EQ(IfrFormsPackageCheck(package).status(), status::kVolumeCorrupted);
  // Here the length of 4 matches the bytes, but the package is nothing but its header, and that is
  // refused too.
  EXPECT_EQ(IfrFormsPackageCheck(Bytes8{4, 0, 0, efi::package_type::kForms}).status(), status::kVolumeCorrupted);
}

}  // namespace
}  // namespace vorn::engine::test
