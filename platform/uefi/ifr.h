// The Internal Forms Representation: the opcodes of a forms package as drivers publish them in
// the HII database. Every opcode starts with a two-byte header (the opcode; its length in the low
// seven bits of the second byte, whose top bit opens a scope that an END closes). The layouts are
// the outside world's, so each is packed and pinned by static_asserts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/protocols/hii.h"

namespace efi::ifr {

enum class Opcode : uint8_t {
  Form = 0x01,
  Subtitle = 0x02,
  Text = 0x03,
  Image = 0x04,
  OneOf = 0x05,
  Checkbox = 0x06,
  Numeric = 0x07,
  Password = 0x08,
  OneOfOption = 0x09,
  SuppressIf = 0x0A,
  Locked = 0x0B,
  Action = 0x0C,
  ResetButton = 0x0D,
  FormSet = 0x0E,
  Ref = 0x0F,
  NoSubmitIf = 0x10,
  InconsistentIf = 0x11,
  EqIdVal = 0x12,
  EqIdId = 0x13,
  EqIdValList = 0x14,
  And = 0x15,
  Or = 0x16,
  Not = 0x17,
  Rule = 0x18,
  GrayOutIf = 0x19,
  Date = 0x1A,
  Time = 0x1B,
  String = 0x1C,
  Refresh = 0x1D,
  DisableIf = 0x1E,
  Animation = 0x1F,
  ToLower = 0x20,
  ToUpper = 0x21,
  Map = 0x22,
  OrderedList = 0x23,
  VarStore = 0x24,
  VarStoreNameValue = 0x25,
  VarStoreEfi = 0x26,
  VarStoreDevice = 0x27,
  Version = 0x28,
  End = 0x29,
  Match = 0x2A,
  Get = 0x2B,
  Set = 0x2C,
  Read = 0x2D,
  Write = 0x2E,
  Equal = 0x2F,
  NotEqual = 0x30,
  GreaterThan = 0x31,
  GreaterEqual = 0x32,
  LessThan = 0x33,
  LessEqual = 0x34,
  BitwiseAnd = 0x35,
  BitwiseOr = 0x36,
  BitwiseNot = 0x37,
  ShiftLeft = 0x38,
  ShiftRight = 0x39,
  Add = 0x3A,
  Subtract = 0x3B,
  Multiply = 0x3C,
  Divide = 0x3D,
  Modulo = 0x3E,
  RuleRef = 0x3F,
  QuestionRef1 = 0x40,
  QuestionRef2 = 0x41,
  Uint8 = 0x42,
  Uint16 = 0x43,
  Uint32 = 0x44,
  Uint64 = 0x45,
  True = 0x46,
  False = 0x47,
  ToUint = 0x48,
  ToString = 0x49,
  ToBoolean = 0x4A,
  Mid = 0x4B,
  Find = 0x4C,
  Token = 0x4D,
  StringRef1 = 0x4E,
  StringRef2 = 0x4F,
  Conditional = 0x50,
  QuestionRef3 = 0x51,
  Zero = 0x52,
  One = 0x53,
  Ones = 0x54,
  Undefined = 0x55,
  Length = 0x56,
  Dup = 0x57,
  This = 0x58,
  Span = 0x59,
  Value = 0x5A,
  Default = 0x5B,
  DefaultStore = 0x5C,
  FormMap = 0x5D,
  Catenate = 0x5E,
  Guid = 0x5F,
  Security = 0x60,
  ModalTag = 0x61,
  RefreshId = 0x62,
  WarningIf = 0x63,
  Match2 = 0x64,
};

// ---- Header --------------------------------------------------------------------------------

inline constexpr uint8_t kLengthMask = 0x7F;
inline constexpr uint8_t kScopeBit = 0x80;
inline constexpr size_t kMaxOpcodeLength = kLengthMask;

struct __attribute__((packed)) OpHeader {
  Opcode opcode;
  uint8_t lengthAndScope;

  constexpr uint8_t Length() const { return lengthAndScope & kLengthMask; }
  constexpr bool OpensScope() const { return (lengthAndScope & kScopeBit) != 0; }
};
static_assert(sizeof(OpHeader) == 2);

// Prompt and help of every statement.
struct __attribute__((packed)) StatementHeader {
  StringId prompt;
  StringId help;
};
static_assert(sizeof(StatementHeader) == 4);

// A question's storage: the varstore it lives in and, within it, the byte offset of a buffer
// store or the string id of a name/value store's name.
struct __attribute__((packed)) QuestionHeader {
  StringId prompt;
  StringId help;
  QuestionId questionId;
  VarStoreId varStoreId;
  uint16_t varStoreInfo;
  uint8_t flags;
};
static_assert(sizeof(QuestionHeader) == 11);

namespace question_flag {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kCallback = 0x04;
inline constexpr uint8_t kResetRequired = 0x10;
inline constexpr uint8_t kRestStyle = 0x20;
inline constexpr uint8_t kReconnectRequired = 0x40;
inline constexpr uint8_t kOptionsOnly = 0x80;
}  // namespace question_flag

// Offsets of the question header's fields from the start of the opcode.
inline constexpr size_t kQuestionHeaderAt = sizeof(OpHeader);
inline constexpr size_t kPromptOffset = 2;
inline constexpr size_t kHelpOffset = 4;
inline constexpr size_t kQuestionIdOffset = 6;
inline constexpr size_t kVarStoreIdOffset = 8;
inline constexpr size_t kVarStoreInfoOffset = 10;
inline constexpr size_t kQuestionFlagsOffset = 12;
inline constexpr size_t kQuestionHeaderEnd = 13;

// ---- Value types -----------------------------------------------------------------------------

// The type codes of option values, defaults and expression values.
namespace value_type {
inline constexpr uint8_t kUint8 = 0x00;
inline constexpr uint8_t kUint16 = 0x01;
inline constexpr uint8_t kUint32 = 0x02;
inline constexpr uint8_t kUint64 = 0x03;
inline constexpr uint8_t kBoolean = 0x04;
inline constexpr uint8_t kTime = 0x05;
inline constexpr uint8_t kDate = 0x06;
inline constexpr uint8_t kString = 0x07;
inline constexpr uint8_t kOther = 0x08;
inline constexpr uint8_t kUndefined = 0x09;
inline constexpr uint8_t kAction = 0x0A;
inline constexpr uint8_t kBuffer = 0x0B;
inline constexpr uint8_t kRef = 0x0C;
}  // namespace value_type

// ---- Form sets and forms ---------------------------------------------------------------------

struct __attribute__((packed)) FormSet {
  OpHeader header;
  Guid guid;
  StringId formSetTitle;
  StringId help;
  uint8_t flags;  // the number of class GUIDs that follow, in the low two bits
  // Guid classGuid[flags & kClassGuidCountMask];
};
static_assert(sizeof(FormSet) == 23);
static_assert(offsetof(FormSet, formSetTitle) == 18);
inline constexpr uint8_t kClassGuidCountMask = 0x03;

struct __attribute__((packed)) Form {
  OpHeader header;
  FormId formId;
  StringId formTitle;
};
static_assert(sizeof(Form) == 6);

struct __attribute__((packed)) FormMapMethod {
  StringId methodTitle;
  Guid methodIdentifier;
};
static_assert(sizeof(FormMapMethod) == 18);

struct __attribute__((packed)) FormMap {
  OpHeader header;
  FormId formId;
  // FormMapMethod methods[]: as many as the length holds
};
static_assert(sizeof(FormMap) == 4);

struct __attribute__((packed)) DefaultStore {
  OpHeader header;
  StringId defaultName;
  DefaultId defaultId;
};
static_assert(sizeof(DefaultStore) == 6);

namespace default_id {
inline constexpr DefaultId kStandard = 0x0000;
inline constexpr DefaultId kManufacturing = 0x0001;
}  // namespace default_id

// ---- Variable stores -------------------------------------------------------------------------

struct __attribute__((packed)) VarStore {
  OpHeader header;
  Guid guid;
  VarStoreId varStoreId;
  uint16_t size;
  // char name[]: ASCII, NUL-terminated
};
static_assert(sizeof(VarStore) == 22);

struct __attribute__((packed)) VarStoreNameValue {
  OpHeader header;
  VarStoreId varStoreId;
  Guid guid;
};
static_assert(sizeof(VarStoreNameValue) == 20);

struct __attribute__((packed)) VarStoreEfi {
  OpHeader header;
  VarStoreId varStoreId;
  Guid guid;
  uint32_t attributes;
  uint16_t size;
  // char name[]: ASCII, NUL-terminated
};
static_assert(sizeof(VarStoreEfi) == 26);
static_assert(offsetof(VarStoreEfi, attributes) == 20);

struct __attribute__((packed)) VarStoreDevice {
  OpHeader header;
  StringId devicePath;
};
static_assert(sizeof(VarStoreDevice) == 4);

// ---- Statements ------------------------------------------------------------------------------

struct __attribute__((packed)) Subtitle {
  OpHeader header;
  StatementHeader statement;
  uint8_t flags;
};
static_assert(sizeof(Subtitle) == 7);
inline constexpr uint8_t kSubtitleHorizontal = 0x01;

struct __attribute__((packed)) Text {
  OpHeader header;
  StatementHeader statement;
  StringId textTwo;
};
static_assert(sizeof(Text) == 8);

struct __attribute__((packed)) ResetButton {
  OpHeader header;
  StatementHeader statement;
  DefaultId defaultId;
};
static_assert(sizeof(ResetButton) == 8);

// ---- Questions -------------------------------------------------------------------------------

// ONE_OF and NUMERIC: the width of the value in the low two bits of the flags, its display form
// in bits 4-5; then minimum, maximum and step, each of that width.
namespace numeric_flag {
inline constexpr uint8_t kSizeMask = 0x03;
inline constexpr uint8_t kSize1 = 0x00;
inline constexpr uint8_t kSize2 = 0x01;
inline constexpr uint8_t kSize4 = 0x02;
inline constexpr uint8_t kSize8 = 0x03;
inline constexpr uint8_t kDisplayMask = 0x30;
inline constexpr uint8_t kDisplaySignedDecimal = 0x00;
inline constexpr uint8_t kDisplayUnsignedDecimal = 0x10;
inline constexpr uint8_t kDisplayHex = 0x20;
}  // namespace numeric_flag

template <typename T>
struct __attribute__((packed)) NumericData {
  T minValue;
  T maxValue;
  T step;
};

template <typename T>
struct __attribute__((packed)) NumericQuestion {
  OpHeader header;
  QuestionHeader question;
  uint8_t flags;
  NumericData<T> data;
};
static_assert(sizeof(NumericQuestion<uint8_t>) == 17);
static_assert(sizeof(NumericQuestion<uint16_t>) == 20);
static_assert(sizeof(NumericQuestion<uint32_t>) == 26);
static_assert(sizeof(NumericQuestion<uint64_t>) == 38);
inline constexpr size_t kNumericFlagsOffset = 13;
inline constexpr size_t kNumericDataOffset = 14;
// The shortest ONE_OF or NUMERIC: one-byte minimum, maximum and step.
inline constexpr size_t kNumericMinimumLength = sizeof(NumericQuestion<uint8_t>);

struct __attribute__((packed)) Checkbox {
  OpHeader header;
  QuestionHeader question;
  uint8_t flags;
};
static_assert(sizeof(Checkbox) == 14);
namespace checkbox_flag {
inline constexpr uint8_t kDefault = 0x01;
inline constexpr uint8_t kDefaultManufacturing = 0x02;
}  // namespace checkbox_flag

struct __attribute__((packed)) Password {
  OpHeader header;
  QuestionHeader question;
  uint16_t minSize;
  uint16_t maxSize;
};
static_assert(sizeof(Password) == 17);

struct __attribute__((packed)) String {
  OpHeader header;
  QuestionHeader question;
  uint8_t minSize;
  uint8_t maxSize;
  uint8_t flags;
};
static_assert(sizeof(String) == 16);
inline constexpr uint8_t kStringMultiLine = 0x01;

namespace date_time_flag {
inline constexpr uint8_t kSuppressFirst = 0x01;   // year or hour
inline constexpr uint8_t kSuppressSecond = 0x02;  // month or minute
inline constexpr uint8_t kSuppressThird = 0x04;   // day or second
inline constexpr uint8_t kStorageMask = 0x30;
inline constexpr uint8_t kStorageNormal = 0x00;  // in the question's variable
inline constexpr uint8_t kStorageTime = 0x10;    // the real-time clock
inline constexpr uint8_t kStorageWakeup = 0x20;  // the wake-up timer
}  // namespace date_time_flag

struct __attribute__((packed)) Date {
  OpHeader header;
  QuestionHeader question;
  uint8_t flags;
};
static_assert(sizeof(Date) == 14);

struct __attribute__((packed)) Time {
  OpHeader header;
  QuestionHeader question;
  uint8_t flags;
};
static_assert(sizeof(Time) == 14);
inline constexpr size_t kDateBytes = 4;  // u16 year, u8 month, u8 day
inline constexpr size_t kTimeBytes = 3;  // u8 hour, minute, second

struct __attribute__((packed)) OrderedList {
  OpHeader header;
  QuestionHeader question;
  uint8_t maxContainers;
  uint8_t flags;
};
static_assert(sizeof(OrderedList) == 15);
namespace ordered_list_flag {
inline constexpr uint8_t kUniqueSet = 0x01;
inline constexpr uint8_t kNoEmptySet = 0x02;
}  // namespace ordered_list_flag

// An ACTION may end after its question header; the long form adds the configuration string.
struct __attribute__((packed)) Action {
  OpHeader header;
  QuestionHeader question;
  StringId questionConfig;
};
static_assert(sizeof(Action) == 15);
inline constexpr size_t kActionShortLength = 13;

// REF comes in five lengths: REF5 is the question header alone (the target is the question's
// value); REF adds the form id, REF2 a question, REF3 a form set, REF4 a device path.
struct __attribute__((packed)) Ref5 {
  OpHeader header;
  QuestionHeader question;
};
struct __attribute__((packed)) Ref {
  OpHeader header;
  QuestionHeader question;
  FormId formId;
};
struct __attribute__((packed)) Ref2 {
  Ref ref;
  QuestionId questionId;
};
struct __attribute__((packed)) Ref3 {
  Ref2 ref2;
  Guid formSetId;
};
struct __attribute__((packed)) Ref4 {
  Ref3 ref3;
  StringId devicePath;
};
static_assert(sizeof(Ref5) == 13 && sizeof(Ref) == 15 && sizeof(Ref2) == 17 && sizeof(Ref3) == 33 &&
              sizeof(Ref4) == 35);
inline constexpr size_t kRefFormIdOffset = 13;
inline constexpr size_t kRefQuestionIdOffset = 15;
inline constexpr size_t kRefFormSetOffset = 17;
inline constexpr size_t kRefDevicePathOffset = 33;

// ---- Inside questions ------------------------------------------------------------------------

// An option: its text, flags, value type and a value of that type's width.
struct __attribute__((packed)) OneOfOption {
  OpHeader header;
  StringId option;
  uint8_t flags;
  uint8_t type;
  // value follows
};
static_assert(sizeof(OneOfOption) == 6);
namespace option_flag {
inline constexpr uint8_t kDefault = 0x10;
inline constexpr uint8_t kDefaultManufacturing = 0x20;
}  // namespace option_flag

struct __attribute__((packed)) Default {
  OpHeader header;
  DefaultId defaultId;
  uint8_t type;
  // value follows; with a scope, a VALUE expression stands for it
};
static_assert(sizeof(Default) == 5);

struct __attribute__((packed)) Refresh {
  OpHeader header;
  uint8_t refreshInterval;  // seconds
};
static_assert(sizeof(Refresh) == 3);

struct __attribute__((packed)) RefreshId {
  OpHeader header;
  Guid refreshEventGroupId;
};
static_assert(sizeof(RefreshId) == 18);

// ---- Conditions and expressions ----------------------------------------------------------------

// NO_SUBMIT_IF, INCONSISTENT_IF: the message shown when the check fails.
struct __attribute__((packed)) CheckIf {
  OpHeader header;
  StringId error;
};
static_assert(sizeof(CheckIf) == 4);

struct __attribute__((packed)) WarningIf {
  OpHeader header;
  StringId warning;
  uint8_t timeOut;
};
static_assert(sizeof(WarningIf) == 5);

struct __attribute__((packed)) Rule {
  OpHeader header;
  uint8_t ruleId;
};
static_assert(sizeof(Rule) == 3);

struct __attribute__((packed)) EqIdVal {
  OpHeader header;
  QuestionId questionId;
  uint16_t value;
};
static_assert(sizeof(EqIdVal) == 6);

struct __attribute__((packed)) EqIdId {
  OpHeader header;
  QuestionId questionId1;
  QuestionId questionId2;
};
static_assert(sizeof(EqIdId) == 6);

struct __attribute__((packed)) EqIdValList {
  OpHeader header;
  QuestionId questionId;
  uint16_t listLength;
  // uint16_t valueList[listLength]
};
static_assert(sizeof(EqIdValList) == 6);

struct __attribute__((packed)) QuestionRef1 {
  OpHeader header;
  QuestionId questionId;
};
static_assert(sizeof(QuestionRef1) == 4);

struct __attribute__((packed)) QuestionRef3 {
  OpHeader header;
  StringId devicePath;
  Guid guid;
};
static_assert(sizeof(QuestionRef3) == 20);

struct __attribute__((packed)) RuleRef {
  OpHeader header;
  uint8_t ruleId;
};
static_assert(sizeof(RuleRef) == 3);

struct __attribute__((packed)) StringRef1 {
  OpHeader header;
  StringId stringId;
};
static_assert(sizeof(StringRef1) == 4);

// TO_STRING, FIND: a format byte; SPAN: a flags byte.
struct __attribute__((packed)) FormatOp {
  OpHeader header;
  uint8_t format;
};
static_assert(sizeof(FormatOp) == 3);

template <typename T>
struct __attribute__((packed)) Constant {
  OpHeader header;
  T value;
};
static_assert(sizeof(Constant<uint8_t>) == 3 && sizeof(Constant<uint16_t>) == 4 && sizeof(Constant<uint32_t>) == 6 &&
              sizeof(Constant<uint64_t>) == 10);

// ---- GUID opcodes --------------------------------------------------------------------------------

struct __attribute__((packed)) GuidOp {
  OpHeader header;
  Guid guid;
  // data follows
};
static_assert(sizeof(GuidOp) == 18);

// The extension GUID opcode that carries a form set's class and subclass, and labels.
struct __attribute__((packed)) GuidExtension {
  OpHeader header;
  Guid guid;
  uint8_t extendOpcode;
  uint16_t value;
};
static_assert(sizeof(GuidExtension) == 21);
static_assert(offsetof(GuidExtension, extendOpcode) == 18 && offsetof(GuidExtension, value) == 19);

namespace extend_opcode {
inline constexpr uint8_t kLabel = 0x00;
inline constexpr uint8_t kBanner = 0x01;
inline constexpr uint8_t kTimeout = 0x02;
inline constexpr uint8_t kClass = 0x03;
inline constexpr uint8_t kSubclass = 0x04;
}  // namespace extend_opcode

inline constexpr Guid kExtensionGuid = {0x0F0B1735, 0x87A0, 0x4193, {0xB2, 0x66, 0x53, 0x8C, 0x38, 0xAF, 0x48, 0xCE}};

// ---- Well-known GUIDs ------------------------------------------------------------------------

// Class GUIDs a form set names to say who shows it.
inline constexpr Guid kPlatformSetupFormSetGuid = {
    0x93039971, 0x8545, 0x4B04, {0xB4, 0x5E, 0x32, 0xEB, 0x83, 0x26, 0x04, 0x0E}};
inline constexpr Guid kDriverHealthFormSetGuid = {
    0xF22FC20C, 0x8CF4, 0x45EB, {0x8E, 0x06, 0xAD, 0x4E, 0x50, 0xB9, 0x5D, 0xD3}};
inline constexpr Guid kUserCredentialFormSetGuid = {
    0x337F4407, 0x5AEE, 0x4B83, {0xB2, 0xA7, 0x4E, 0xAD, 0xCA, 0x30, 0x88, 0xCD}};
// The method of a FORM_MAP that a browser shows as an ordinary form.
inline constexpr Guid kStandardFormGuid = {
    0x3BD2F4EC, 0xE524, 0x46E4, {0xA9, 0xD8, 0x51, 0x01, 0x17, 0x42, 0x55, 0x62}};
// A GUID opcode with this GUID inside a CHECKBOX asks the setup front end to draw a switch; the
// board's forms and the driver agree on it.
inline constexpr Guid kSwitchCheckboxGuid = {
    0x7FDE1BF0, 0xD936, 0x4E50, {0xAE, 0xF6, 0x56, 0xA1, 0x6D, 0x46, 0x1C, 0xB6}};

}  // namespace efi::ifr
