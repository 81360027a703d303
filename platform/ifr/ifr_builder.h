// Writes IFR: the forms of a form set as the bytes a forms package carries. The board builds its
// own forms with it and the tests build theirs, so that a form reads like the screen it makes:
//
//   IfrBuilder ifr;
//   ifr.FormSet({.guid = kFormSetGuid, .title = 2, .help = 3}, [&] {
//     ifr.ClassGuid(1);
//     ifr.VarStoreEfi({.id = 1, .guid = kSetupGuid, .name = "Setup", .size = 16, .attributes = 7});
//     ifr.Form({.id = 1, .title = 4}, [&] {
//       ifr.OneOf({.prompt = 5, .help = 6, .id = 0x100, .varStore = 1, .offset = 0}, Width::U8, [&] {
//         ifr.Option(7, 0, efi::ifr::option_flag::kDefault);
//         ifr.Option(8, 1);
//       });
//       ifr.SuppressIf(EqIdVal(0x100, 0), [&] { ifr.Checkbox({...}, 0); });
//     });
//   });
//   std::vector<uint8_t> package = ifr.Package();
//
// Expressions are values built by the free functions below, in postfix order. The builder only
// writes bytes: it checks nothing but that every opcode fits its length byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "platform/uefi/ifr.h"

namespace vorn::ifr {

namespace op = efi::ifr;

// ---- Expressions -------------------------------------------------------------------------------

struct Expression {
  std::vector<uint8_t> bytes;
};

Expression EqIdVal(efi::QuestionId question, uint16_t value);
Expression EqIdId(efi::QuestionId first, efi::QuestionId second);
Expression EqIdValList(efi::QuestionId question, std::initializer_list<uint16_t> values);
Expression QuestionRef(efi::QuestionId question);
Expression RuleRef(uint8_t rule);
Expression StringRef(efi::StringId text);
Expression Uint8(uint8_t value);
Expression Uint16(uint16_t value);
Expression Uint32(uint32_t value);
Expression Uint64(uint64_t value);
Expression True();
Expression False();
Expression This();
Expression Not(Expression operand);
Expression And(Expression left, Expression right);
Expression Or(Expression left, Expression right);
// Any operator that takes its operands from the stack: the operands in order, then the opcode.
Expression Apply(op::Opcode opcode, std::initializer_list<Expression> operands);
// Opcodes exactly as given, for expressions the helpers do not cover.
Expression RawExpression(std::vector<uint8_t> bytes);

// ---- Values ------------------------------------------------------------------------------------

// A typed value of an option or a default, as IFR lays it out.
struct Value {
  uint8_t type = op::value_type::kUint8;
  std::vector<uint8_t> bytes;

  static Value U8(uint8_t v);
  static Value U16(uint16_t v);
  static Value U32(uint32_t v);
  static Value U64(uint64_t v);
  static Value Boolean(bool v);
  static Value String(efi::StringId text);
  static Value Time(uint8_t hour, uint8_t minute, uint8_t second);
  static Value Date(uint16_t year, uint8_t month, uint8_t day);
  static Value Buffer(std::vector<uint8_t> bytes);
};

// The width of a ONE_OF or NUMERIC value.
enum class Width : uint8_t {
  U8 = op::numeric_flag::kSize1,
  U16 = op::numeric_flag::kSize2,
  U32 = op::numeric_flag::kSize4,
  U64 = op::numeric_flag::kSize8
};
constexpr size_t WidthBytes(Width width) { return size_t{1} << uint8_t(width); }

// ---- Opcode fields -------------------------------------------------------------------------------

struct FormSetInfo {
  efi::Guid guid{};
  efi::StringId title = 0;
  efi::StringId help = 0;
  std::vector<efi::Guid> classGuids = {op::kPlatformSetupFormSetGuid};
};

struct FormInfo {
  efi::FormId id = 0;
  efi::StringId title = 0;
};

struct FormMapMethod {
  efi::StringId title = 0;
  efi::Guid method{};
};

struct Question {
  efi::StringId prompt = 0;
  efi::StringId help = 0;
  efi::QuestionId id = 0;
  efi::VarStoreId varStore = 0;
  uint16_t offset = 0;  // a byte offset, or the name string of a name/value store
  uint8_t flags = 0;    // op::question_flag
};

struct NumericRange {
  Width width = Width::U8;
  uint64_t min = 0;
  uint64_t max = 0;
  uint64_t step = 0;
  uint8_t display = op::numeric_flag::kDisplayUnsignedDecimal;
};

struct VarStoreInfo {
  efi::VarStoreId id = 0;
  efi::Guid guid{};
  std::string_view name;
  uint16_t size = 0;
};

struct VarStoreEfiInfo {
  efi::VarStoreId id = 0;
  efi::Guid guid{};
  std::string_view name;
  uint16_t size = 0;
  uint32_t attributes = 0;
};

struct RefTarget {
  efi::FormId form = 0;
  efi::QuestionId question = 0;
  efi::Guid formSet{};
  efi::StringId devicePath = 0;
};

// ---- The builder -----------------------------------------------------------------------------------

class IfrBuilder {
 public:
  // The IFR written so far, and the same inside a forms package header.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> Package() const;
  // False once an opcode did not fit its length byte or an END had no scope to close.
  bool Valid() const { return valid_ && depth_ == 0; }

  // ---- Scopes: each Begin has its End; the forms taking a body write both.
  void BeginFormSet(const FormSetInfo& info);
  void BeginForm(const FormInfo& info);
  void BeginFormMap(efi::FormId id, std::initializer_list<FormMapMethod> methods);
  void End();

  template <typename Body>
  void FormSet(const FormSetInfo& info, Body&& body) {
    BeginFormSet(info);
    body();
    End();
  }
  template <typename Body>
  void Form(const FormInfo& info, Body&& body) {
    BeginForm(info);
    body();
    End();
  }
  template <typename Body>
  void FormMap(efi::FormId id, std::initializer_list<FormMapMethod> methods, Body&& body) {
    BeginFormMap(id, methods);
    body();
    End();
  }

  // ---- Form-set level.
  void ClassGuid(uint16_t formSetClass);
  void SubclassGuid(uint16_t subclass);
  void Label(uint16_t number);
  void GuidOp(const efi::Guid& guid, std::span<const uint8_t> data = {});
  void DefaultStore(efi::StringId name, efi::DefaultId id);
  void VarStore(const VarStoreInfo& store);
  void VarStoreEfi(const VarStoreEfiInfo& store);
  void VarStoreNameValue(efi::VarStoreId id, const efi::Guid& guid);

  // ---- Statements.
  void Subtitle(efi::StringId prompt, efi::StringId help = 0, uint8_t flags = 0);
  template <typename Body>
  void Subtitle(efi::StringId prompt, efi::StringId help, uint8_t flags, Body&& body) {
    OpenSubtitle(prompt, help, flags, true);
    body();
    End();
  }
  void Text(efi::StringId prompt, efi::StringId help = 0, efi::StringId textTwo = 0);
  void ResetButton(efi::StringId prompt, efi::StringId help, efi::DefaultId defaultId);

  // ---- Questions: without a body they open no scope.
  void OneOf(const Question& q, Width width, const NumericRange& range = {});
  template <typename Body>
  void OneOf(const Question& q, Width width, Body&& body) {
    OpenNumeric(op::Opcode::OneOf, q, {.width = width}, true);
    body();
    CloseValueScope();
  }
  void Numeric(const Question& q, const NumericRange& range);
  template <typename Body>
  void Numeric(const Question& q, const NumericRange& range, Body&& body) {
    OpenNumeric(op::Opcode::Numeric, q, range, true);
    body();
    CloseValueScope();
  }
  void Checkbox(const Question& q, uint8_t flags);
  template <typename Body>
  void Checkbox(const Question& q, uint8_t flags, Body&& body) {
    OpenCheckbox(q, flags, true);
    body();
    End();
  }
  void Password(const Question& q, uint16_t minSize, uint16_t maxSize);
  template <typename Body>
  void Password(const Question& q, uint16_t minSize, uint16_t maxSize, Body&& body) {
    OpenPassword(q, minSize, maxSize, true);
    body();
    End();
  }
  void String(const Question& q, uint8_t minSize, uint8_t maxSize, uint8_t flags = 0);
  template <typename Body>
  void String(const Question& q, uint8_t minSize, uint8_t maxSize, uint8_t flags, Body&& body) {
    OpenString(q, minSize, maxSize, flags, true);
    body();
    End();
  }
  void Date(const Question& q, uint8_t flags = 0);
  template <typename Body>
  void Date(const Question& q, uint8_t flags, Body&& body) {
    OpenDateTime(op::Opcode::Date, q, flags, true);
    body();
    End();
  }
  void Time(const Question& q, uint8_t flags = 0);
  template <typename Body>
  void Time(const Question& q, uint8_t flags, Body&& body) {
    OpenDateTime(op::Opcode::Time, q, flags, true);
    body();
    End();
  }
  // An ordered list of maxContainers elements, each of the options' width.
  template <typename Body>
  void OrderedList(const Question& q, uint8_t maxContainers, uint8_t flags, Width element, Body&& body) {
    OpenOrderedList(q, maxContainers, flags, element);
    body();
    CloseValueScope();
  }
  void Action(const Question& q);
  void Action(const Question& q, efi::StringId questionConfig);
  template <typename Body>
  void Action(const Question& q, efi::StringId questionConfig, Body&& body) {
    OpenAction(q, questionConfig, true);
    body();
    End();
  }
  // REF, REF2, REF3 and REF4 by how much of the target is given; RefByValue is REF5.
  void Ref(const Question& q, efi::FormId form);
  void Ref(const Question& q, const RefTarget& target);
  void RefByValue(const Question& q);
  template <typename Body>
  void Ref(const Question& q, efi::FormId form, Body&& body) {
    OpenRef(q, {.form = form}, false, true);
    body();
    End();
  }

  // ---- Inside questions.
  // An option of the enclosing ONE_OF or ORDERED_LIST, in its width.
  void Option(efi::StringId text, uint64_t value, uint8_t flags = 0);
  void Option(efi::StringId text, const Value& value, uint8_t flags = 0);
  void Default(efi::DefaultId id, const Value& value);
  // A default computed by an expression: DEFAULT { VALUE { expression } }.
  void DefaultValue(efi::DefaultId id, uint8_t type, const Expression& expression);
  void Refresh(uint8_t intervalSeconds);
  void RefreshId(const efi::Guid& group);
  void Locked();
  void ModalTag();
  void VarStoreDevice(efi::StringId devicePath);
  void SwitchMark();  // draws a CHECKBOX as a switch
  void Read(const Expression& expression);
  void Write(const Expression& expression);

  // ---- Conditions and checks.
  template <typename Body>
  void SuppressIf(const Expression& e, Body&& body) {
    Condition(op::Opcode::SuppressIf, e, body);
  }
  template <typename Body>
  void GrayOutIf(const Expression& e, Body&& body) {
    Condition(op::Opcode::GrayOutIf, e, body);
  }
  template <typename Body>
  void DisableIf(const Expression& e, Body&& body) {
    Condition(op::Opcode::DisableIf, e, body);
  }
  void NoSubmitIf(efi::StringId error, const Expression& e);
  void InconsistentIf(efi::StringId error, const Expression& e);
  void WarningIf(efi::StringId warning, uint8_t timeOut, const Expression& e);
  void Rule(uint8_t id, const Expression& e);
  void BeginCondition(op::Opcode opcode, const Expression& e);

  // ---- Anything else: an opcode from its payload (the bytes after the header), or bytes as they stand.
  void Opcode(op::Opcode opcode, std::span<const uint8_t> payload = {}, bool opensScope = false);
  void Raw(std::span<const uint8_t> bytes);

 private:
  template <typename Body>
  void Condition(op::Opcode opcode, const Expression& e, Body&& body) {
    BeginCondition(opcode, e);
    body();
    End();
  }
  void OpenSubtitle(efi::StringId prompt, efi::StringId help, uint8_t flags, bool scope);
  void OpenNumeric(op::Opcode opcode, const Question& q, const NumericRange& range, bool scope);
  void OpenCheckbox(const Question& q, uint8_t flags, bool scope);
  void OpenPassword(const Question& q, uint16_t minSize, uint16_t maxSize, bool scope);
  void OpenString(const Question& q, uint8_t minSize, uint8_t maxSize, uint8_t flags, bool scope);
  void OpenDateTime(op::Opcode opcode, const Question& q, uint8_t flags, bool scope);
  void OpenOrderedList(const Question& q, uint8_t maxContainers, uint8_t flags, Width element);
  void OpenAction(const Question& q, efi::StringId questionConfig, bool scope);
  void OpenRef(const Question& q, const RefTarget& target, bool full, bool scope);
  void CloseValueScope();
  void Check(std::span<const uint8_t> payload, op::Opcode opcode, const Expression& e);

  // Writes one opcode: header, payload, then extra bytes.
  void Put(op::Opcode opcode, std::span<const uint8_t> payload, bool opensScope, std::span<const uint8_t> extra = {});

  std::vector<uint8_t> bytes_;
  std::vector<Width> valueWidths_;  // of the ONE_OF, NUMERIC and ORDERED_LIST scopes open
  int depth_ = 0;
  bool valid_ = true;
};

}  // namespace vorn::ifr
