#include "platform/ifr/ifr_builder.h"

#include <algorithm>
#include <cstring>

#include "platform/base/bytes.h"

namespace vorn::ifr {
namespace {

using Buffer = std::vector<uint8_t>;
using Writer = ByteWriter<Buffer>;

constexpr size_t kHeaderSize = sizeof(op::OpHeader);

void PutHeader(Buffer& out, op::Opcode opcode, size_t length, bool opensScope) {
  out.push_back(uint8_t(opcode));
  out.push_back(uint8_t((length & op::kLengthMask) | (opensScope ? op::kScopeBit : 0)));
}

Expression Single(op::Opcode opcode, std::span<const uint8_t> payload = {}) {
  Expression e;
  e.bytes.reserve(kHeaderSize + payload.size());
  PutHeader(e.bytes, opcode, kHeaderSize + payload.size(), false);
  e.bytes.insert(e.bytes.end(), payload.begin(), payload.end());
  return e;
}

template <typename... Fields>
Buffer Fields16(Fields... values) {
  Buffer out;
  out.reserve(sizeof...(values) * sizeof(uint16_t));
  Writer w(out);
  (w.U16(uint16_t(values)), ...);
  return out;
}

void Append(Expression& to, const Expression& from) {
  to.bytes.insert(to.bytes.end(), from.bytes.begin(), from.bytes.end());
}

void PutQuestion(Writer& w, const Question& q) {
  w.U16(q.prompt);
  w.U16(q.help);
  w.U16(q.id);
  w.U16(q.varStore);
  w.U16(q.offset);
  w.U8(q.flags);
}

void PutSized(Writer& w, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) w.U8(uint8_t(value >> (8 * i)));
}

Value Of(uint8_t type, uint64_t v, size_t bytes) {
  Value value{.type = type};
  Writer w(value.bytes);
  PutSized(w, v, bytes);
  return value;
}

constexpr uint8_t TypeOf(Width width) { return uint8_t(width); }  // the value types 0-3 are the widths

}  // namespace

// ---- Expressions -----------------------------------------------------------------------------

Expression EqIdVal(efi::QuestionId question, uint16_t value) {
  return Single(op::Opcode::EqIdVal, Fields16(question, value));
}
Expression EqIdId(efi::QuestionId first, efi::QuestionId second) {
  return Single(op::Opcode::EqIdId, Fields16(first, second));
}
Expression EqIdValList(efi::QuestionId question, std::initializer_list<uint16_t> values) {
  Buffer payload = Fields16(question, values.size());
  Writer w(payload);
  for (uint16_t v : values) w.U16(v);
  return Single(op::Opcode::EqIdValList, payload);
}
Expression QuestionRef(efi::QuestionId question) { return Single(op::Opcode::QuestionRef1, Fields16(question)); }
Expression RuleRef(uint8_t rule) { return Single(op::Opcode::RuleRef, std::span<const uint8_t>(&rule, 1)); }
Expression StringRef(efi::StringId text) { return Single(op::Opcode::StringRef1, Fields16(text)); }
Expression Uint8(uint8_t value) { return Single(op::Opcode::Uint8, std::span<const uint8_t>(&value, 1)); }
Expression Uint16(uint16_t value) { return Single(op::Opcode::Uint16, Of(0, value, 2).bytes); }
Expression Uint32(uint32_t value) { return Single(op::Opcode::Uint32, Of(0, value, 4).bytes); }
Expression Uint64(uint64_t value) { return Single(op::Opcode::Uint64, Of(0, value, 8).bytes); }
Expression True() { return Single(op::Opcode::True); }
Expression False() { return Single(op::Opcode::False); }
Expression This() { return Single(op::Opcode::This); }
Expression Not(Expression operand) { return Apply(op::Opcode::Not, {std::move(operand)}); }
Expression And(Expression left, Expression right) {
  return Apply(op::Opcode::And, {std::move(left), std::move(right)});
}
Expression Or(Expression left, Expression right) { return Apply(op::Opcode::Or, {std::move(left), std::move(right)}); }

Expression Apply(op::Opcode opcode, std::initializer_list<Expression> operands) {
  Expression e;
  for (const Expression& operand : operands) Append(e, operand);
  Append(e, Single(opcode));
  return e;
}

Expression RawExpression(std::vector<uint8_t> bytes) { return Expression{std::move(bytes)}; }

// ---- Values --------------------------------------------------------------------------------------

Value Value::U8(uint8_t v) { return Of(op::value_type::kUint8, v, 1); }
Value Value::U16(uint16_t v) { return Of(op::value_type::kUint16, v, 2); }
Value Value::U32(uint32_t v) { return Of(op::value_type::kUint32, v, 4); }
Value Value::U64(uint64_t v) { return Of(op::value_type::kUint64, v, 8); }
Value Value::Boolean(bool v) { return Of(op::value_type::kBoolean, v ? 1 : 0, 1); }
Value Value::String(efi::StringId text) { return Of(op::value_type::kString, text, 2); }
Value Value::Time(uint8_t hour, uint8_t minute, uint8_t second) {
  return Value{.type = op::value_type::kTime, .bytes = {hour, minute, second}};
}
Value Value::Date(uint16_t year, uint8_t month, uint8_t day) {
  return Value{.type = op::value_type::kDate, .bytes = {uint8_t(year), uint8_t(year >> 8), month, day}};
}
Value Value::Buffer(std::vector<uint8_t> bytes) {
  return Value{.type = op::value_type::kBuffer, .bytes = std::move(bytes)};
}

// ---- Writing ---------------------------------------------------------------------------------------

void IfrBuilder::Put(op::Opcode opcode, std::span<const uint8_t> payload, bool opensScope,
                     std::span<const uint8_t> extra) {
  const size_t length = kHeaderSize + payload.size() + extra.size();
  if (length > op::kMaxOpcodeLength) valid_ = false;
  PutHeader(bytes_, opcode, length, opensScope);
  bytes_.insert(bytes_.end(), payload.begin(), payload.end());
  bytes_.insert(bytes_.end(), extra.begin(), extra.end());
  if (opensScope) ++depth_;
}

std::vector<uint8_t> IfrBuilder::Package() const {
  const uint32_t header =
      efi::PackageHeaderWord(uint32_t(sizeof(efi::HiiPackageHeader) + bytes_.size()), efi::package_type::kForms);
  Buffer out(sizeof header + bytes_.size());
  std::memcpy(out.data(), &header, sizeof header);
  std::copy(bytes_.begin(), bytes_.end(), out.begin() + sizeof header);
  return out;
}

void IfrBuilder::End() {
  if (depth_ == 0) valid_ = false;
  PutHeader(bytes_, op::Opcode::End, kHeaderSize, false);
  if (depth_ > 0) --depth_;
}

void IfrBuilder::Opcode(op::Opcode opcode, std::span<const uint8_t> payload, bool opensScope) {
  Put(opcode, payload, opensScope);
}

void IfrBuilder::Raw(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

// ---- Form sets and forms -------------------------------------------------------------------------

void IfrBuilder::BeginFormSet(const FormSetInfo& info) {
  Buffer payload;
  Writer w(payload);
  w.Guid(info.guid);
  w.U16(info.title);
  w.U16(info.help);
  w.U8(uint8_t(info.classGuids.size() & op::kClassGuidCountMask));
  for (const efi::Guid& g : info.classGuids) w.Guid(g);
  Put(op::Opcode::FormSet, payload, true);
}

void IfrBuilder::BeginForm(const FormInfo& info) { Put(op::Opcode::Form, Fields16(info.id, info.title), true); }

void IfrBuilder::BeginFormMap(efi::FormId id, std::initializer_list<FormMapMethod> methods) {
  Buffer payload = Fields16(id);
  Writer w(payload);
  for (const FormMapMethod& m : methods) {
    w.U16(m.title);
    w.Guid(m.method);
  }
  Put(op::Opcode::FormMap, payload, true);
}

void IfrBuilder::GuidOp(const efi::Guid& guid, std::span<const uint8_t> data) {
  Buffer payload;
  Writer(payload).Guid(guid);
  Put(op::Opcode::Guid, payload, false, data);
}

void IfrBuilder::ClassGuid(uint16_t formSetClass) {
  const Buffer data = {op::extend_opcode::kClass, uint8_t(formSetClass), uint8_t(formSetClass >> 8)};
  GuidOp(op::kExtensionGuid, data);
}

void IfrBuilder::SubclassGuid(uint16_t subclass) {
  const Buffer data = {op::extend_opcode::kSubclass, uint8_t(subclass), uint8_t(subclass >> 8)};
  GuidOp(op::kExtensionGuid, data);
}

void IfrBuilder::Label(uint16_t number) {
  const Buffer data = {op::extend_opcode::kLabel, uint8_t(number), uint8_t(number >> 8)};
  GuidOp(op::kExtensionGuid, data);
}

void IfrBuilder::SwitchMark() { GuidOp(op::kSwitchCheckboxGuid); }

void IfrBuilder::DefaultStore(efi::StringId name, efi::DefaultId id) {
  Put(op::Opcode::DefaultStore, Fields16(name, id), false);
}

void IfrBuilder::VarStore(const VarStoreInfo& store) {
  Buffer payload;
  Writer w(payload);
  w.Guid(store.guid);
  w.U16(store.id);
  w.U16(store.size);
  w.Raw(store.name.data(), store.name.size());
  w.U8(0);
  Put(op::Opcode::VarStore, payload, false);
}

void IfrBuilder::VarStoreEfi(const VarStoreEfiInfo& store) {
  Buffer payload;
  Writer w(payload);
  w.U16(store.id);
  w.Guid(store.guid);
  w.U32(store.attributes);
  w.U16(store.size);
  w.Raw(store.name.data(), store.name.size());
  w.U8(0);
  Put(op::Opcode::VarStoreEfi, payload, false);
}

void IfrBuilder::VarStoreNameValue(efi::VarStoreId id, const efi::Guid& guid) {
  Buffer payload = Fields16(id);
  Writer(payload).Guid(guid);
  Put(op::Opcode::VarStoreNameValue, payload, false);
}

// ---- Statements -------------------------------------------------------------------------------------

void IfrBuilder::OpenSubtitle(efi::StringId prompt, efi::StringId help, uint8_t flags, bool scope) {
  Buffer payload = Fields16(prompt, help);
  payload.push_back(flags);
  Put(op::Opcode::Subtitle, payload, scope);
}

void IfrBuilder::Subtitle(efi::StringId prompt, efi::StringId help, uint8_t flags) {
  OpenSubtitle(prompt, help, flags, false);
}

void IfrBuilder::Text(efi::StringId prompt, efi::StringId help, efi::StringId textTwo) {
  Put(op::Opcode::Text, Fields16(prompt, help, textTwo), false);
}

void IfrBuilder::ResetButton(efi::StringId prompt, efi::StringId help, efi::DefaultId defaultId) {
  Put(op::Opcode::ResetButton, Fields16(prompt, help, defaultId), false);
}

// ---- Questions ------------------------------------------------------------------------------------------

void IfrBuilder::OpenNumeric(op::Opcode opcode, const Question& q, const NumericRange& range, bool scope) {
  Buffer payload;
  Writer w(payload);
  PutQuestion(w, q);
  w.U8(uint8_t(uint8_t(range.width) | range.display));
  const size_t bytes = WidthBytes(range.width);
  PutSized(w, range.min, bytes);
  PutSized(w, range.max, bytes);
  PutSized(w, range.step, bytes);
  Put(opcode, payload, scope);
  if (scope) valueWidths_.push_back(range.width);
}

void IfrBuilder::CloseValueScope() {
  if (!valueWidths_.empty()) valueWidths_.pop_back();
  End();
}

void IfrBuilder::OneOf(const Question& q, Width width, const NumericRange& range) {
  NumericRange sized = range;
  sized.width = width;
  OpenNumeric(op::Opcode::OneOf, q, sized, false);
}

void IfrBuilder::Numeric(const Question& q, const NumericRange& range) {
  OpenNumeric(op::Opcode::Numeric, q, range, false);
}

void IfrBuilder::OpenCheckbox(const Question& q, uint8_t flags, bool scope) {
  Buffer payload;
  Writer w(payload);
  PutQuestion(w, q);
  w.U8(flags);
  Put(op::Opcode::Checkbox, payload, scope);
}

void IfrBuilder::Checkbox(const Question& q, uint8_t flags) { OpenCheckbox(q, flags, false); }

void IfrBuilder::OpenPassword(const Question& q, uint16_t minSize, uint16_t maxSize, bool scope) {
  Buffer payload;
  Writer w(payload);
  PutQuestion(w, q);
  w.U16(minSize);
  w.U16(maxSize);
  Put(op::Opcode::Password, payload, scope);
}

void IfrBuilder::Password(const Question& q, uint16_t minSize, uint16_t maxSize) {
  OpenPassword(q, minSize, maxSize, false);
}

void IfrBuilder::OpenString(const Question& q, uint8_t minSize, uint8_t maxSize, uint8_t flags, bool scope) {
  Buffer payload;
  Writer w(payload);
  PutQuestion(w, q);
  w.U8(minSize);
  w.U8(maxSize);
  w.U8(flags);
  Put(op::Opcode::String, payload, scope);
}

void IfrBuilder::String(const Question& q, uint8_t minSize, uint8_t maxSize, uint8_t flags) {
  OpenString(q, minSize, maxSize, flags, false);
}

void IfrBuilder::OpenDateTime(op::Opcode opcode, const Question& q, uint8_t flags, bool scope) {
  Buffer payload;
  Writer w(payload);
  PutQuestion(w, q);
  w.U8(flags);
  Put(opcode, payload, scope);
}

void IfrBuilder::Date(const Question& q, uint8_t flags) { OpenDateTime(op::Opcode::Date, q, flags, false); }
void IfrBuilder::Time(const Question& q, uint8_t flags) { OpenDateTime(op::Opcode::Time, q, flags, false); }

void IfrBuilder::OpenOrderedList(const Question& q, uint8_t maxContainers, uint8_t flags, Width element) {
  Buffer payload;
  Writer w(payload);
  PutQuestion(w, q);
  w.U8(maxContainers);
  w.U8(flags);
  Put(op::Opcode::OrderedList, payload, true);
  valueWidths_.push_back(element);
}

void IfrBuilder::OpenAction(const Question& q, efi::StringId questionConfig, bool scope) {
  Buffer payload;
  Writer w(payload);
  PutQuestion(w, q);
  w.U16(questionConfig);
  Put(op::Opcode::Action, payload, scope);
}

void IfrBuilder::Action(const Question& q) {
  Buffer payload;
  Writer w(payload);
  PutQuestion(w, q);
  Put(op::Opcode::Action, payload, false);
}

void IfrBuilder::Action(const Question& q, efi::StringId questionConfig) { OpenAction(q, questionConfig, false); }

void IfrBuilder::OpenRef(const Question& q, const RefTarget& target, bool full, bool scope) {
  Buffer payload;
  Writer w(payload);
  PutQuestion(w, q);
  w.U16(target.form);
  const efi::Guid none{};
  const bool toDevice = full && target.devicePath != 0;
  const bool toFormSet = full && (toDevice || !(target.formSet == none));
  const bool toQuestion = full && (toFormSet || target.question != 0);
  if (toQuestion) w.U16(target.question);
  if (toFormSet) w.Guid(target.formSet);
  if (toDevice) w.U16(target.devicePath);
  Put(op::Opcode::Ref, payload, scope);
}

void IfrBuilder::Ref(const Question& q, efi::FormId form) { OpenRef(q, {.form = form}, false, false); }
void IfrBuilder::Ref(const Question& q, const RefTarget& target) { OpenRef(q, target, true, false); }

void IfrBuilder::RefByValue(const Question& q) {
  Buffer payload;
  Writer w(payload);
  PutQuestion(w, q);
  Put(op::Opcode::Ref, payload, false);
}

// ---- Inside questions ----------------------------------------------------------------------------------

void IfrBuilder::Option(efi::StringId text, uint64_t value, uint8_t flags) {
  const Width width = valueWidths_.empty() ? Width::U8 : valueWidths_.back();
  Option(text, Of(TypeOf(width), value, WidthBytes(width)), flags);
}

void IfrBuilder::Option(efi::StringId text, const Value& value, uint8_t flags) {
  Buffer payload = Fields16(text);
  payload.push_back(flags);
  payload.push_back(value.type);
  Put(op::Opcode::OneOfOption, payload, false, value.bytes);
}

void IfrBuilder::Default(efi::DefaultId id, const Value& value) {
  Buffer payload = Fields16(id);
  payload.push_back(value.type);
  Put(op::Opcode::Default, payload, false, value.bytes);
}

void IfrBuilder::DefaultValue(efi::DefaultId id, uint8_t type, const Expression& expression) {
  Buffer payload = Fields16(id);
  payload.push_back(type);
  Put(op::Opcode::Default, payload, true);
  Put(op::Opcode::Value, {}, true);
  Raw(expression.bytes);
  End();
  End();
}

void IfrBuilder::Refresh(uint8_t intervalSeconds) {
  Put(op::Opcode::Refresh, std::span<const uint8_t>(&intervalSeconds, 1), false);
}

void IfrBuilder::RefreshId(const efi::Guid& group) {
  Buffer payload;
  Writer(payload).Guid(group);
  Put(op::Opcode::RefreshId, payload, false);
}

void IfrBuilder::Locked() { Put(op::Opcode::Locked, {}, false); }
void IfrBuilder::ModalTag() { Put(op::Opcode::ModalTag, {}, false); }
void IfrBuilder::VarStoreDevice(efi::StringId devicePath) {
  Put(op::Opcode::VarStoreDevice, Fields16(devicePath), false);
}

void IfrBuilder::Read(const Expression& expression) {
  Put(op::Opcode::Read, {}, true);
  Raw(expression.bytes);
  End();
}

void IfrBuilder::Write(const Expression& expression) {
  Put(op::Opcode::Write, {}, true);
  Raw(expression.bytes);
  End();
}

// ---- Conditions and checks ---------------------------------------------------------------------------

void IfrBuilder::BeginCondition(op::Opcode opcode, const Expression& e) {
  Put(opcode, {}, true);
  Raw(e.bytes);
}

void IfrBuilder::Check(std::span<const uint8_t> payload, op::Opcode opcode, const Expression& e) {
  Put(opcode, payload, true);
  Raw(e.bytes);
  End();
}

void IfrBuilder::NoSubmitIf(efi::StringId error, const Expression& e) {
  Check(Fields16(error), op::Opcode::NoSubmitIf, e);
}

void IfrBuilder::InconsistentIf(efi::StringId error, const Expression& e) {
  Check(Fields16(error), op::Opcode::InconsistentIf, e);
}

void IfrBuilder::WarningIf(efi::StringId warning, uint8_t timeOut, const Expression& e) {
  Buffer payload = Fields16(warning);
  payload.push_back(timeOut);
  Check(payload, op::Opcode::WarningIf, e);
}

void IfrBuilder::Rule(uint8_t id, const Expression& e) { Check(std::span<const uint8_t>(&id, 1), op::Opcode::Rule, e); }

}  // namespace vorn::ifr
