// The expression evaluator on its own: a table of expressions with their exact results, every
// operator among them, against a small context of questions, strings, rules and variables; then
// malformed and hostile bytes.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "forms/expr/expr_evaluator.h"
#include "platform/base/format.h"
#include "platform/ifr/ifr_builder.h"
#include "tests/firmware/machine.h"

namespace vorn::engine {
namespace {

namespace build = vorn::ifr;
using Code = std::vector<uint8_t>;
using efi::ifr::Opcode;

// ---- Writing postfix code --------------------------------------------------------------------

Code Op(Opcode opcode, std::initializer_list<uint8_t> payload = {}) {
  // The second byte is the length of the whole opcode, header included, so Op with five payload
  // bytes writes 7. The scope bit above the length stays clear; the table writes Map by hand as
  // 0x82 because Map needs that bit set.
  Code out{uint8_t(opcode), uint8_t(2 + payload.size())};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
// Takes the bytes from the form builder, so constants and question operators are encoded here as
// they are in real forms.
Code E(const build::Expression& e) { return e.bytes; }
// The width chosen here stays with a constant as its type, but arithmetic always yields 64 bits:
// U8(3) duplicated and added to itself gives "u64:6".
Code U8(uint8_t v) { return E(build::Uint8(v)); }
Code U16(uint16_t v) { return E(build::Uint16(v)); }
Code U32(uint32_t v) { return E(build::Uint32(v)); }
Code U64(uint64_t v) { return E(build::Uint64(v)); }
Code Str(efi::StringId id) { return E(build::StringRef(id)); }
Code T() { return Op(Opcode::True); }
Code F() { return Op(Opcode::False); }

// Joins the parts in the order given, so operands come before their operator. The first one pushed
// is the left side: Seq(U8(6), U8(5), LessEqual) asks whether 6 <= 5 and is false.
template <typename... Parts>
Code Seq(const Parts&... parts) {
  Code out;
  (out.insert(out.end(), parts.begin(), parts.end()), ...);
  return out;
}

// ---- The context -------------------------------------------------------------------------------

constexpr efi::StringId kAb = 1, kXxab = 2, kAbcdef = 3, kCsv = 4, kComma = 5, kDigits = 6, kAbc1 = 7, kText12 = 8,
                        kHex1f = 9, kSize10 = 10, kTrueCap = 11, kFalse = 12, kYes = 13, kA = 14, kB = 15,
                        kUpperAb = 16, kStar = 17, kDigitPair = 18, k12ab = 19;

// Answers the evaluator's questions from small maps that a test can change before a run, and
// records what the expression writes.
class TestContext : public ExprContext {
 public:
  // Each answer carries its type, which the results must keep. Question 0x11 holds 0x10009, whose
  // low 16 bits are 9, so a list comparison that dropped the high bits would wrongly match 9.
  // Question 0x31 is an empty string and must still count as a string, with length 0.
  std::map<efi::QuestionId, ExprAnswer> questions{
      {0x10, {ExprValue::Number(0, 3), {}}},
      {0x11, {ExprValue::U64(0x10009), {}}},
      {0x12, {ExprValue::Number(1, 9), {}}},
      {0x20, {ExprValue::Boolean(true), {}}},
      {0x21, {ExprValue::Boolean(true), {}}},
      {0x30, {ExprValue::String(0, StringOrigin::Hii), u"ab"}},
      {0x31, {ExprValue::String(0, StringOrigin::Hii), u""}},
  };
  // The text "09" is used by Span as a range from '0' to '9', not as two characters. That is why
  // both digits of "12ab" count as inside it and the span ends at 2.
  std::map<efi::StringId, std::u16string> strings{
      {kAb, u"ab"},        {kXxab, u"xxab"},   {kAbcdef, u"abcdef"}, {kCsv, u"a,b,c"},  {kComma, u","},
      {kDigits, u"09"},    {kAbc1, u"abc1"},   {kText12, u"12"},     {kHex1f, u"0x1f"}, {kSize10, u"size 0x10"},
      {kTrueCap, u"True"}, {kFalse, u"false"}, {kYes, u"yes"},       {kA, u"a"},        {kB, u"b"},
      {kUpperAb, u"AB"},   {kStar, u"x*"},     {kDigitPair, u"09"},  {k12ab, u"12ab"},
  };
  // Maps a rule's number to the offset of its expression within the same code that is being run.
  std::map<uint8_t, size_t> rules;
  std::map<uint16_t, uint64_t> variables{{4, 0x1234}};
  // Writes in the order they were made, so a test can tell a skipped write from a write of zero.
  std::vector<std::pair<uint16_t, uint64_t>> sets;

  Result<ExprAnswer> Question(efi::QuestionId id) override {
    const auto found = questions.find(id);
    // An unknown question counts as a 64-bit zero and is not a failure, so comparing question 0x99
    // with 0 is true.
    if (found == questions.end()) return ExprAnswer{ExprValue::U64(0), {}};
    return found->second;
  }
  // The question being evaluated is always 0x10, so This gives "u8:3".
  Result<ExprAnswer> This() override { return Question(0x10); }
  std::optional<std::u16string> Text(efi::StringId id) override {
    const auto found = strings.find(id);
    // What follows from a missing text depends on the operator: StringRef2 turns it into an empty
    // string, while taking the Length of such a StringRef fails.
    if (found == strings.end()) return std::nullopt;
    return found->second;
  }
  std::optional<size_t> RuleStart(uint8_t id) override {
    const auto found = rules.find(id);
    // A rule that is not there makes the reference undefined; the run itself does not fail.
    if (found == rules.end()) return std::nullopt;
    return found->second;
  }
  // Converts the letters A to Z only, which is enough for the texts in this context.
  Result<void> ToLower(std::u16string& text) override {
    for (char16_t& c : text)
      if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    return Ok();
  }
  Result<void> ToUpper(std::u16string& text) override {
    for (char16_t& c : text)
      if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return Ok();
  }
  // A pattern with at most one trailing '*'.
  Result<bool> Match(std::u16string_view text, std::u16string_view pattern) override {
    // For "x*" only the characters before the star are compared, here one: "xxab" begins with "x"
    // and matches. A text shorter than that prefix compares as unequal.
    if (!pattern.empty() && pattern.back() == u'*')
      return text.substr(0, pattern.size() - 1) == pattern.substr(0, pattern.size() - 1);
    return text == pattern;
  }
  Result<ExprValue> VarGet(efi::VarStoreId store, uint16_t info, uint8_t type, size_t) override {
    // The count is checked first because indexing the map with an unknown key would insert a zero
    // and hide the missing variable.
    if (store != 1 || !variables.count(info)) return Fail(status::kNotFound);
    return ExprValue::Number(type, variables[info]);
  }
  Result<void> VarSet(efi::VarStoreId store, uint16_t info, Bytes value) override {
    if (store != 1) return Fail(status::kNotFound);
    uint64_t v = 0;
    // Copies at most eight bytes into a zeroed number, so a two-byte 0x55 is recorded as plain
    // 0x55.
    std::memcpy(&v, value.data(), std::min(value.size(), sizeof v));
    sets.push_back({info, v});
    return Ok();
  }
};

// Indexed by the type code, so the order of the names is fixed. A code past the end gives "?" and
// does not read beyond the table.
const char* TypeName(uint8_t type) {
  static const char* const kNames[] = {"u8", "u16", "u32", "u64", "bool", "time", "date", "str"};
  return type < std::size(kNames) ? kNames[type] : "?";
}

// Turns an outcome into one line, so that type, value and failure are all compared at once. A
// failure starts with "!" followed by the status text.
std::string Describe(const Result<ExprOutcome>& outcome) {
  if (!outcome) return AsciiFormat("!%r", outcome.status());
  const ExprValue& v = outcome->value;
  if (v.IsUndefined()) return "undefined";
  if (v.IsString()) {
    std::string text;
    for (char16_t c : outcome->text.value_or(u"?")) text += char(c);
    return "str:" + text;
  }
  // Tested before the numeric format, so that a true boolean and the number 1 give different lines
  // and a lost type is noticed.
  if (v.IsBoolean()) return v.Truth() ? "bool:true" : "bool:false";
  // Numbers are printed in hexadecimal, so the expected "u8:14" of the Map case is the constant
  // 20.
  return AsciiFormat("%a:%lx", TypeName(v.type), v.Bits());
}

struct ExprCase {
  const char* name;
  Code code;
  std::string result;
  // Applies to cases that name no mode. Those with Get, Set or a Map that succeeds have to ask for
  // Question.
  ExprMode mode = ExprMode::Condition;
};

// Subtracting 1 from 0 wraps to this value, and Find gives it when the text is not found.
const uint64_t kAllOnes = ~uint64_t{0};

// Some results are easy to misread. Conditional with a true test takes the value pushed last, so
// T, 1, 2 gives 2. A shift uses the low six bits of its count: 65 acts as 1, and 1 becomes 2. Mid
// cuts a length that is too long, so 10 characters from index 2 of "abcdef" give "cdef". Token
// counts from 0, so token 1 of "a,b,c" is "b". Dividing by zero is undefined and not a failure,
// whereas a wrong operand type is a failure.
const ExprCase kCases[] = {
    // Constants.
    {"Zero", Op(Opcode::Zero), "u8:0"},
    {"One", Op(Opcode::One), "u8:1"},
    {"Ones", Op(Opcode::Ones), "u64:ffffffffffffffff"},
    {"Version", Op(Opcode::Version), "u16:231"},
    {"Uint32", U32(0xDEADBEEF), "u32:deadbeef"},
    {"Undefined", Op(Opcode::Undefined), "undefined"},
    // Logic.
    {"And", Seq(T(), F(), Op(Opcode::And)), "bool:false"},
    {"Or", Seq(T(), F(), Op(Opcode::Or)), "bool:true"},
    {"Not", Seq(F(), Op(Opcode::Not)), "bool:true"},
    {"AndOfANumber", Seq(T(), U8(1), Op(Opcode::And)), "!Invalid Parameter"},
    {"ConditionalTrueTakesTheValuePushedLast", Seq(T(), U8(1), U8(2), Op(Opcode::Conditional)), "u8:2"},
    {"ConditionalFalseTakesTheValuePushedBefore", Seq(F(), U8(1), U8(2), Op(Opcode::Conditional)), "u8:1"},
    {"ConditionalOfANumber", Seq(U8(1), U8(1), U8(2), Op(Opcode::Conditional)), "!Invalid Parameter"},
    {"Dup", Seq(U8(3), Op(Opcode::Dup), Op(Opcode::Add)), "u64:6"},
    // Comparisons on all 64 bits, unsigned.
    {"EqualAcrossWidths", Seq(U8(5), U16(5), Op(Opcode::Equal)), "bool:true"},
    {"GreaterThanIsUnsigned", Seq(U64(0), U64(0x8000000000000001), Op(Opcode::GreaterThan)), "bool:false"},
    {"LessThanIsUnsigned", Seq(U64(0), U64(0x8000000000000001), Op(Opcode::LessThan)), "bool:true"},
    {"HighBitsCount", Seq(U64(0x100000005), U32(5), Op(Opcode::Equal)), "bool:false"},
    {"GreaterEqual", Seq(U8(5), U8(5), Op(Opcode::GreaterEqual)), "bool:true"},
    {"LessEqual", Seq(U8(6), U8(5), Op(Opcode::LessEqual)), "bool:false"},
    {"NotEqualBooleans", Seq(T(), F(), Op(Opcode::NotEqual)), "bool:true"},
    {"StringsByText", Seq(Str(kAb), Str(kA), Str(kB), Op(Opcode::Catenate), Op(Opcode::Equal)), "bool:true"},
    {"StringsOrdered", Seq(Str(kA), Str(kB), Op(Opcode::LessThan)), "bool:true"},
    {"StringAgainstNumber", Seq(Str(kA), U8(1), Op(Opcode::Equal)), "!Invalid Parameter"},
    {"UndefinedIsNotComparable", Seq(Op(Opcode::Undefined), U8(1), Op(Opcode::Equal)), "!Invalid Parameter"},
    // Arithmetic and bits.
    {"AddWraps", Seq(U64(kAllOnes), U8(1), Op(Opcode::Add)), "u64:0"},
    {"SubtractWraps", Seq(U8(0), U8(1), Op(Opcode::Subtract)), "u64:ffffffffffffffff"},
    {"MultiplyUsesAll64Bits", Seq(U64(3), U64(0x100000002), Op(Opcode::Multiply)), "u64:300000006"},
    {"DivideUsesAll64Bits", Seq(U64(0x200000004), U64(0x100000002), Op(Opcode::Divide)), "u64:2"},
    {"DivideByZero", Seq(U8(7), U8(0), Op(Opcode::Divide)), "undefined"},
    {"Modulo", Seq(U8(17), U8(5), Op(Opcode::Modulo)), "u64:2"},
    {"ModuloByZero", Seq(U8(17), U64(0), Op(Opcode::Modulo)), "undefined"},
    {"ShiftLeftByItsLowSixBits", Seq(U8(1), U8(65), Op(Opcode::ShiftLeft)), "u64:2"},
    {"ShiftRightIsLogical", Seq(U64(kAllOnes), U8(63), Op(Opcode::ShiftRight)), "u64:1"},
    {"BitwiseAnd", Seq(U16(0xFF0F), U8(0x3C), Op(Opcode::BitwiseAnd)), "u64:c"},
    {"BitwiseOr", Seq(U16(0xF000), U8(0x0F), Op(Opcode::BitwiseOr)), "u64:f00f"},
    {"BitwiseNot", Seq(U8(0), Op(Opcode::BitwiseNot)), "u64:ffffffffffffffff"},
    {"ArithmeticOnAString", Seq(Str(kA), U8(1), Op(Opcode::Add)), "!Invalid Parameter"},
    // Conversions.
    {"ToUintDecimal", Seq(Str(kText12), Op(Opcode::ToUint)), "u64:c"},
    {"ToUintHex", Seq(Str(kHex1f), Op(Opcode::ToUint)), "u64:1f"},
    {"ToUintOfText", Seq(Str(kSize10), Op(Opcode::ToUint)), "undefined"},
    {"ToUintOfABoolean", Seq(T(), Op(Opcode::ToUint)), "u64:1"},
    {"ToStringUnsigned", Seq(U64(kAllOnes), Op(Opcode::ToString, {0})), "str:18446744073709551615"},
    {"ToStringSigned", Seq(U64(kAllOnes), Op(Opcode::ToString, {1})), "str:-1"},
    {"ToStringHex", Seq(U8(0xAB), Op(Opcode::ToString, {2})), "str:ab"},
    {"ToStringUpperHex", Seq(U8(0xAB), Op(Opcode::ToString, {3})), "str:AB"},
    {"ToStringBadFormat", Seq(U8(1), Op(Opcode::ToString, {4})), "!Unsupported"},
    {"ToStringBoolean", Seq(T(), Op(Opcode::ToString, {0})), "str:True"},
    {"ToBooleanOfTrueCapital", Seq(Str(kTrueCap), Op(Opcode::ToBoolean)), "bool:true"},
    {"ToBooleanOfFalse", Seq(Str(kFalse), Op(Opcode::ToBoolean)), "bool:false"},
    {"ToBooleanOfOtherText", Seq(Str(kYes), Op(Opcode::ToBoolean)), "undefined"},
    {"ToBooleanOfToString", Seq(F(), Op(Opcode::ToString, {0}), Op(Opcode::ToBoolean)), "bool:false"},
    {"ToBooleanOfANumber", Seq(U64(0x100000000), Op(Opcode::ToBoolean)), "bool:true"},
    // Strings.
    {"FindFromThree", Seq(Str(kXxab), Str(kAb), U8(3), Op(Opcode::Find, {0})), "u64:ffffffffffffffff"},
    {"FindFromOne", Seq(Str(kXxab), Str(kAb), U8(1), Op(Opcode::Find, {0})), "u64:2"},
    {"FindIgnoringCase", Seq(Str(kXxab), Str(kUpperAb), U8(0), Op(Opcode::Find, {1})), "u64:2"},
    {"FindExactCase", Seq(Str(kXxab), Str(kUpperAb), U8(0), Op(Opcode::Find, {0})), "u64:ffffffffffffffff"},
    {"Mid", Seq(Str(kAbcdef), U8(2), U8(10), Op(Opcode::Mid)), "str:cdef"},
    {"MidOfLengthZero", Seq(Str(kAbcdef), U8(2), U8(0), Op(Opcode::Mid)), "str:"},
    {"TokenOne", Seq(Str(kCsv), Str(kComma), U8(1), Op(Opcode::Token)), "str:b"},
    {"TokenBeyond", Seq(Str(kCsv), Str(kComma), U8(3), Op(Opcode::Token)), "str:"},
    {"SpanStopsInside", Seq(Str(kAbc1), Str(kDigits), U8(0), Op(Opcode::Span, {0})), "u64:3"},
    {"SpanStopsOutside", Seq(Str(kAbc1), Str(kDigits), U8(0), Op(Opcode::Span, {1})), "u64:0"},
    {"SpanOverDigits", Seq(Str(k12ab), Str(kDigitPair), U8(0), Op(Opcode::Span, {1})), "u64:2"},
    {"SpanFromBeyond", Seq(Str(kAbc1), Str(kDigits), U8(4), Op(Opcode::Span, {0})), "!Unsupported"},
    {"Catenate", Seq(Str(kA), Str(kB), Op(Opcode::Catenate)), "str:ab"},
    {"Length", Seq(Str(kAbcdef), Op(Opcode::Length)), "u64:6"},
    {"LengthOfANumber", Seq(U8(1), Op(Opcode::Length)), "!Invalid Parameter"},
    {"ToLower", Seq(Str(kUpperAb), Op(Opcode::ToLower)), "str:ab"},
    {"ToUpper", Seq(Str(kAb), Op(Opcode::ToUpper)), "str:AB"},
    {"ToUpperOfANumber", Seq(U8(1), Op(Opcode::ToUpper)), "!Unsupported"},
    {"MatchPatternFirst", Seq(Str(kStar), Str(kXxab), Op(Opcode::Match)), "bool:true"},
    {"StringRef2", Seq(U16(kAb), Op(Opcode::StringRef2)), "str:ab"},
    {"StringRef2OfNoString", Seq(U16(0xFFFF), Op(Opcode::StringRef2)), "str:"},
    {"StringRef2OfText", Seq(Str(kA), Op(Opcode::StringRef2)), "!Not Found"},
    {"StringOfNoText", Seq(Str(99), Op(Opcode::Length)), "!Invalid Parameter"},
    // Questions keep their types.
    {"EqIdVal", E(build::EqIdVal(0x10, 3)), "bool:true"},
    {"EqIdValOfAnUnknownQuestion", E(build::EqIdVal(0x99, 0)), "bool:true"},
    {"EqIdValOfACheckBox", E(build::EqIdVal(0x20, 1)), "bool:true"},
    {"EqIdValListOnAll64Bits", E(build::EqIdValList(0x11, {7, 9})), "bool:false"},
    {"EqIdValList", E(build::EqIdValList(0x12, {7, 9})), "bool:true"},
    {"EqIdValListEmpty", E(build::EqIdValList(0x12, {})), "bool:false"},
    {"EqIdIdOfCheckBoxes", E(build::EqIdId(0x20, 0x21)), "bool:true"},
    {"QuestionRef1IsTyped", E(build::QuestionRef(0x20)), "bool:true"},
    {"AStringQuestionByText", Seq(E(build::QuestionRef(0x30)), Str(kAb), Op(Opcode::Equal)), "bool:true"},
    {"AnEmptyStringQuestionIsAString", Seq(E(build::QuestionRef(0x31)), Op(Opcode::Length)), "u64:0"},
    {"CheckBoxInAnd", Seq(E(build::QuestionRef(0x20)), T(), Op(Opcode::And)), "bool:true"},
    {"QuestionRef2", Seq(U16(0x12), Op(Opcode::QuestionRef2)), "u16:9"},
    {"QuestionRef2BeyondIds", Seq(U32(0x10000), Op(Opcode::QuestionRef2)), "!Not Found"},
    {"QuestionRef3", Seq(U16(0x10), Op(Opcode::QuestionRef3)), "u8:3"},
    {"This", Op(Opcode::This), "u8:3"},
    // What an expression leaves.
    {"TwoValues", Seq(T(), T()), "!Invalid Parameter"},
    {"NoValue", Op(Opcode::End), "!Access Denied"},
    {"OperandMissing", Seq(U8(1), Op(Opcode::Add)), "!Access Denied"},
    {"EndsAtAStatement", Seq(T(), Op(Opcode::Subtitle, {0, 0, 0, 0, 0}), F()), "bool:true"},
    {"UnsupportedOpcodeFails", Seq(T(), Op(Opcode::Security, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
     "!Unsupported"},
    {"UnknownOpcodeFails", Seq(T(), Code{0x70, 2}), "!Unsupported"},
    {"MapInAConditionFails", Seq(U8(2), Code{uint8_t(Opcode::Map), 0x82}, Op(Opcode::End)), "!Unsupported"},
    // The expressions of a question.
    {"UndefinedEndsAQuestionExpression", Seq(T(), Op(Opcode::Undefined), Op(Opcode::Not)), "undefined",
     ExprMode::Question},
    {"EmptyQuestionExpression", Op(Opcode::End), "undefined", ExprMode::Question},
    {"Map", Seq(U8(2), Code{uint8_t(Opcode::Map), 0x82}, U8(1), U8(10), U8(2), U8(20), Op(Opcode::End)), "u8:14",
     ExprMode::Question},
    {"MapWithoutMatch", Seq(U8(3), Code{uint8_t(Opcode::Map), 0x82}, U8(1), U8(10), U8(2), U8(20), Op(Opcode::End)),
     "undefined", ExprMode::Question},
    {"Get", Op(Opcode::Get, {1, 0, 4, 0, 1}), "u16:1234", ExprMode::Question},
    {"GetOfAMissingStore", Op(Opcode::Get, {2, 0, 4, 0, 1}), "undefined", ExprMode::Question},
    {"SetYieldsItsValue", Seq(U16(0x55), Op(Opcode::Set, {1, 0, 8, 0, 1})), "u16:55", ExprMode::Question},
    {"QuestionExpressionsShareTheOperators",
     Seq(U8(17), U8(5), Op(Opcode::Modulo), U8(2), Op(Opcode::Equal), Op(Opcode::Not)), "bool:false",
     ExprMode::Question},
};

// Every case gets a new machine, so nothing allocated by one expression carries over into the
// next.
class ExprCaseTest : public testing::TestWithParam<ExprCase> {
 protected:
  testfw::Machine machine;
};

TEST_P(ExprCaseTest, GivesItsExactResult) {
  TestContext context;
  const ExprCase& c = GetParam();
  // The type is part of the comparison: 17 modulo 5 must give "u64:2", and a "u8:2" would fail.
  EXPECT_EQ(Describe(ExprRun(c.code, 0, context, c.mode)), c.result);
}

// The case names become test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Operators, ExprCaseTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ExprCase>& info) { return std::string(info.param.name); });

// The evaluator's stack lives in pool memory.
class ExprEvaluatorTest : public testing::Test {
 protected:
  testfw::Machine machine;
};

TEST_F(ExprEvaluatorTest, StopsAtTheEndOrTheStatementAfterTheExpression) {
  TestContext context;
  const Code withEnd = Seq(E(build::EqIdVal(0x10, 3)), Op(Opcode::End));
  auto outcome = ExprRun(withEnd, 0, context, ExprMode::Condition);
  ASSERT_TRUE(outcome.ok());
  // The comparison takes 6 bytes. The offset points at the End opcode and does not count it, and
  // stoppedOnEnd tells the caller that there is one to step over.
  EXPECT_EQ(outcome->end, 6u);
  EXPECT_TRUE(outcome->stoppedOnEnd);

  const Code withStatement = Seq(T(), Op(Opcode::Text, {0, 0, 0, 0, 0, 0}));
  outcome = ExprRun(withStatement, 0, context, ExprMode::Condition);
  ASSERT_TRUE(outcome.ok());
  // The constant takes 2 bytes, and the statement that follows at offset 2 stops the run without
  // being evaluated.
  EXPECT_EQ(outcome->end, 2u);
  EXPECT_FALSE(outcome->stoppedOnEnd);
}

TEST_F(ExprEvaluatorTest, SetWritesItsValueAndAnUndefinedOneNothing) {
  TestContext context;
  // The payload names store 1, variable 8 and type 1, which is the u16 in which the value is
  // written.
  ASSERT_TRUE(ExprRun(Seq(U16(0x55), Op(Opcode::Set, {1, 0, 8, 0, 1})), 0, context, ExprMode::Question).ok());
  // 1 divided by 0 is undefined. The run still succeeds, but variable 9 must not be written, which
  // leaves a single entry in the list.
  ASSERT_TRUE(
      ExprRun(Seq(U8(1), U8(0), Op(Opcode::Divide), Op(Opcode::Set, {1, 0, 9, 0, 1})), 0, context, ExprMode::Question)
          .ok());
  ASSERT_EQ(context.sets.size(), 1u);
  EXPECT_EQ(context.sets[0], (std::pair<uint16_t, uint64_t>{8, 0x55}));
}

TEST_F(ExprEvaluatorTest, RuleRefEvaluatesTheRuleWithinItsDepth) {
  // The start offsets passed below follow from the opcode sizes: EqIdVal takes 6 bytes, RuleRef 3,
  // and Not, And and End 2 each. The rules fill bytes 0 to 19, and the three expressions to run
  // begin at 20, 30 and 35. Any change to the code shifts them all.
  TestContext context;
  // Rule 1 at 0 is EQ_ID_VAL q 3; rule 2 at 8 refers to rule 1 and negates it; rule 3 refers to itself.
  const Code code = Seq(E(build::EqIdVal(0x10, 3)), Op(Opcode::End),                 // 0: rule 1
                        Op(Opcode::RuleRef, {1}), Op(Opcode::Not), Op(Opcode::End),  // 8: rule 2
                        Op(Opcode::RuleRef, {3}), Op(Opcode::End),                   // 15: rule 3
                        Op(Opcode::RuleRef, {2}), Op(Opcode::RuleRef, {1}), Op(Opcode::And), Op(Opcode::End),
                        Op(Opcode::RuleRef, {3}), Op(Opcode::End), Op(Opcode::RuleRef, {9}), Op(Opcode::End));
  context.rules = {{1, 0}, {2, 8}, {3, 15}};
  // Question 0x10 is 3, so rule 1 is true and rule 2, its negation, is false; And of the two is
  // false.
  EXPECT_EQ(Describe(ExprRun(code, 20, context, ExprMode::Condition)), "bool:false");
  // Rule 3 refers to itself, so only the limit on depth ends the run, and it ends as a failure.
  EXPECT_EQ(Describe(ExprRun(code, 30, context, ExprMode::Condition)), "!Out of Resources");
  EXPECT_EQ(Describe(ExprRun(code, 35, context, ExprMode::Condition)), "undefined");
}

TEST_F(ExprEvaluatorTest, MalformedBytesAreRefused) {
  struct Bad {
    const char* name;
    Code code;
  };
  // Each entry breaks one length rule. A length of zero would never move on to the next opcode.
  // The Uint64 claims 10 bytes where 4 exist. Uint32 and EqIdVal claim 4 but need 6. The list
  // claims five values, though its 8 bytes have room for one after the header, the question and
  // the count.
  const Bad kBad[] = {
      {"ZeroLength", Code{uint8_t(Opcode::True), 0}},
      {"BeyondTheCode", Code{uint8_t(Opcode::Uint64), 10, 1, 2}},
      {"ShortConstant", Code{uint8_t(Opcode::Uint32), 4, 1, 2}},
      {"ShortComparison", Code{uint8_t(Opcode::EqIdVal), 4, 0x10, 0}},
      {"ListCountBeyondTheOpcode", Code{uint8_t(Opcode::EqIdValList), 8, 0x12, 0, 5, 0, 9, 0}},
      {"HalfAHeader", Code{uint8_t(Opcode::True)}},
  };
  // These bytes run without a context, so the refusal has to come from the lengths alone.
  for (const Bad& bad : kBad) EXPECT_EQ(Describe(ExprEvaluateBytes(bad.code)), "!Volume Corrupted") << bad.name;
}

TEST_F(ExprEvaluatorTest, BoundsHoldAgainstRunawayExpressions) {
  Code deep;
  // The loop includes the limit itself, so it pushes exactly one value more than the stack may
  // hold.
  for (size_t i = 0; i <= kExprMaxStackDepth; ++i) deep = Seq(deep, T());
  EXPECT_EQ(Describe(ExprEvaluateBytes(deep)), "!Out of Resources");

  TestContext context;
  Code doubling = Str(kAbcdef);
  // Dup and Catenate double the text each time, so six characters would grow to 6 * 65536 =
  // 393216. The stack never holds more than two values, so it is the size of the text that must be
  // limited here.
  for (int i = 0; i < 16; ++i) doubling = Seq(doubling, Op(Opcode::Dup), Op(Opcode::Catenate));
  EXPECT_EQ(Describe(ExprRun(doubling, 0, context, ExprMode::Condition)), "!Out of Resources");
}

// Random bytes, and valid expressions with bytes changed, never crash, hang or leak (the
// sanitizers and the pool check watch); they give a value or a failure.
TEST_F(ExprEvaluatorTest, SurvivesRandomAndMutatedBytes) {
  // The seed is fixed, so a failing round comes up again in the next run.
  std::mt19937 random(20240601);
  std::vector<Code> seeds;
  // Starting from the table's expressions lets the changed bytes get past the first length checks
  // and reach the operators.
  for (const ExprCase& c : kCases) seeds.push_back(c.code);
  for (int round = 0; round < 20000; ++round) {
    Code code = seeds[random() % seeds.size()];
    // One round in four uses 0 to 47 random bytes, and empty code is among them. The others change
    // up to three bytes of a valid expression.
    if (round % 4 == 0) {
      code.resize(random() % 48);
      for (uint8_t& b : code) b = uint8_t(random());
    } else {
      for (int flips = 1 + int(random() % 3); flips > 0 && !code.empty(); --flips)
        code[random() % code.size()] = uint8_t(random());
    }
    // Made anew in each round, so writes and rules from earlier bytes cannot influence this one.
    TestContext context;
    // Rules 0 to 3 may start anywhere, in the middle of an opcode or exactly at the end of the
    // code. Adding 1 allows that last offset and also avoids a division by zero when the code is
    // empty.
    for (uint8_t r = 0; r < 4; ++r) context.rules[r] = random() % (code.size() + 1);
    (void)ExprRun(code, 0, context, round % 2 ? ExprMode::Question : ExprMode::Condition);
    (void)ExprEvaluateBytes(code);
  }
}

}  // namespace
}  // namespace vorn::engine
