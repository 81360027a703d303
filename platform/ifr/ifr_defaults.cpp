#include "platform/ifr/ifr_defaults.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vorn::ifr {
namespace {

namespace op = efi::ifr;
using op::Opcode;

// One opcode: its code, whether it opens a scope, and all its bytes, header included.
struct Op {
  Opcode code{};
  bool opensScope = false;
  Bytes bytes;

  template <typename T>
  Result<T> Field(size_t at) const {
    ByteReader in(bytes);
    if (!in.Seek(at)) return Fail(status::kVolumeCorrupted);
    auto value = in.Struct<T>();
    if (!value) return Fail(status::kVolumeCorrupted);
    return *value;
  }
  Bytes Tail(size_t at) const { return at < bytes.size() ? bytes.subspan(at) : Bytes{}; }
};

Result<Op> NextOp(ByteReader& in) {
  const Bytes rest = in.Peek();
  if (rest.size() < sizeof(op::OpHeader)) return Fail(status::kVolumeCorrupted);
  op::OpHeader header;
  std::memcpy(&header, rest.data(), sizeof header);
  if (header.Length() < sizeof header) return Fail(status::kVolumeCorrupted);
  auto bytes = in.Take(header.Length());
  if (!bytes) return Fail(status::kVolumeCorrupted);
  return Op{header.opcode, header.OpensScope(), *bytes};
}

// The name that ends a VARSTORE or VARSTORE_EFI opcode, without its terminator.
std::string_view StoreNameAt(const Op& store, size_t at) {
  const Bytes name = store.Tail(at);
  const auto end = std::find(name.begin(), name.end(), uint8_t{0});
  return {reinterpret_cast<const char*>(name.data()), size_t(end - name.begin())};
}

struct DeclaredStore {
  efi::VarStoreId id = 0;
  uint16_t size = 0;
};

// The store `op` declares when it is the one asked for.
Result<std::optional<DeclaredStore>> MatchStore(const Op& store, const BufferStoreName& wanted) {
  efi::Guid guid;
  DeclaredStore declared;
  std::string_view name;
  if (store.code == Opcode::VarStoreEfi) {
    guid = TRY(store.Field<efi::Guid>(offsetof(op::VarStoreEfi, guid)));
    declared.id = TRY(store.Field<efi::VarStoreId>(offsetof(op::VarStoreEfi, varStoreId)));
    declared.size = TRY(store.Field<uint16_t>(offsetof(op::VarStoreEfi, size)));
    name = StoreNameAt(store, sizeof(op::VarStoreEfi));
  } else {
    guid = TRY(store.Field<efi::Guid>(offsetof(op::VarStore, guid)));
    declared.id = TRY(store.Field<efi::VarStoreId>(offsetof(op::VarStore, varStoreId)));
    declared.size = TRY(store.Field<uint16_t>(offsetof(op::VarStore, size)));
    name = StoreNameAt(store, sizeof(op::VarStore));
  }
  if (guid != wanted.guid || name != wanted.name) return std::optional<DeclaredStore>{};
  return std::optional<DeclaredStore>{declared};
}

std::optional<size_t> FixedValueSize(uint8_t type) {
  namespace type_of = op::value_type;
  switch (type) {
    case type_of::kUint8:
    case type_of::kBoolean: return 1;
    case type_of::kUint16: return 2;
    case type_of::kUint32: return 4;
    case type_of::kUint64: return 8;
    case type_of::kTime: return op::kTimeBytes;
    case type_of::kDate: return op::kDateBytes;
    default: return std::nullopt;
  }
}

std::vector<uint8_t> Copy(Bytes bytes) { return {bytes.begin(), bytes.end()}; }

// A question of the wanted store whose scope is still open.
struct OpenQuestion {
  uint16_t offset = 0;
  size_t width = 0;        // bytes the value takes in the store
  uint8_t containers = 0;  // of an ordered list, whose width its first option sets
  size_t scopeDepth = 0;   // the scope depth outside the question
  std::optional<std::vector<uint8_t>> standard;
};

class DefaultsWalk {
 public:
  DefaultsWalk(const BufferStoreName& wanted, DefaultText text) : wanted_(wanted), text_(text) {}

  Result<std::vector<uint8_t>> Run(Bytes ifr) {
    ByteReader in(ifr);
    while (!in.AtEnd()) {
      const Op op = TRY(NextOp(in));
      TRY(Step(op));
    }
    if (depth_ != 0) return Fail(status::kVolumeCorrupted);
    if (!store_) return Fail(status::kNotFound);
    return std::move(bytes_);
  }

 private:
  Result<void> Step(const Op& op) {
    switch (op.code) {
      case Opcode::VarStore:
      case Opcode::VarStoreEfi: TRY(DeclareStore(op)); break;
      case Opcode::OneOfOption: TRY(TakeOption(op)); break;
      case Opcode::Default: TRY(TakeDefault(op)); break;
      case Opcode::End: return CloseScope();
      default: TRY(OpenQuestionAt(op)); break;
    }
    if (op.opensScope) ++depth_;
    return Ok();
  }

  Result<void> DeclareStore(const Op& op) {
    if (store_) return Ok();
    store_ = TRY(MatchStore(op, wanted_));
    if (store_) bytes_.assign(store_->size, 0);
    return Ok();
  }

  // The bytes a question's value takes, or nothing for a question that stores no value.
  static Result<std::optional<size_t>> StorageWidth(const Op& op) {
    switch (op.code) {
      case Opcode::OneOf:
      case Opcode::Numeric:
        return std::optional<size_t>(
            size_t{1} << (TRY(op.Field<uint8_t>(op::kNumericFlagsOffset)) & op::numeric_flag::kSizeMask));
      case Opcode::Checkbox: return std::optional<size_t>(1);
      case Opcode::String:
        return std::optional<size_t>(TRY(op.Field<uint8_t>(offsetof(op::String, maxSize))) * sizeof(char16_t));
      case Opcode::Password:
        return std::optional<size_t>(TRY(op.Field<uint16_t>(offsetof(op::Password, maxSize))) * sizeof(char16_t));
      case Opcode::Date: return std::optional<size_t>(op::kDateBytes);
      case Opcode::Time: return std::optional<size_t>(op::kTimeBytes);
      case Opcode::OrderedList: return std::optional<size_t>(0);
      default: return std::optional<size_t>{};
    }
  }

  Result<void> OpenQuestionAt(const Op& op) {
    if (!store_ || question_) return Ok();
    const auto width = TRY(StorageWidth(op));
    if (!width || TRY(op.Field<efi::VarStoreId>(op::kVarStoreIdOffset)) != store_->id) return Ok();
    OpenQuestion question{
        .offset = TRY(op.Field<uint16_t>(op::kVarStoreInfoOffset)), .width = *width, .scopeDepth = depth_};
    if (op.code == Opcode::OrderedList)
      question.containers = TRY(op.Field<uint8_t>(offsetof(op::OrderedList, maxContainers)));
    if (op.code == Opcode::Checkbox &&
        (TRY(op.Field<uint8_t>(offsetof(op::Checkbox, flags))) & op::checkbox_flag::kDefault) != 0)
      question.standard = std::vector<uint8_t>{1};
    question_ = std::move(question);
    if (!op.opensScope) Lay();
    return Ok();
  }

  Result<void> TakeOption(const Op& op) {
    if (!question_) return Ok();
    const auto size = FixedValueSize(TRY(op.Field<uint8_t>(offsetof(op::OneOfOption, type))));
    const Bytes value = op.Tail(sizeof(op::OneOfOption));
    if (!size || value.size() < *size) return Ok();
    if (question_->containers != 0 && question_->width == 0) question_->width = question_->containers * *size;
    if ((TRY(op.Field<uint8_t>(offsetof(op::OneOfOption, flags))) & op::option_flag::kDefault) != 0)
      question_->standard = Copy(value.first(*size));
    return Ok();
  }

  Result<void> TakeDefault(const Op& op) {
    if (!question_ || op.opensScope) return Ok();
    if (TRY(op.Field<efi::DefaultId>(offsetof(op::Default, defaultId))) != op::default_id::kStandard) return Ok();
    const uint8_t type = TRY(op.Field<uint8_t>(offsetof(op::Default, type)));
    const Bytes value = op.Tail(sizeof(op::Default));
    if (type == op::value_type::kBuffer) {
      question_->standard = Copy(value);
    } else if (type == op::value_type::kString && text_ != nullptr) {
      const std::u16string_view text = text_(TRY(op.Field<efi::StringId>(sizeof(op::Default))));
      question_->standard = Copy({reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(char16_t)});
    } else if (const auto size = FixedValueSize(type); size && value.size() >= *size) {
      question_->standard = Copy(value.first(*size));
    }
    return Ok();
  }

  Result<void> CloseScope() {
    if (depth_ == 0) return Fail(status::kVolumeCorrupted);
    --depth_;
    if (question_ && depth_ == question_->scopeDepth) Lay();
    return Ok();
  }

  // Writes the open question's default, if it has one, and forgets the question.
  void Lay() {
    const OpenQuestion question = std::move(*question_);
    question_.reset();
    if (!question.standard || question.offset >= bytes_.size()) return;
    const auto at = bytes_.begin() + question.offset;
    const size_t width = std::min(question.width, bytes_.size() - question.offset);
    std::fill_n(at, width, uint8_t{0});
    std::copy_n(question.standard->begin(), std::min(width, question.standard->size()), at);
  }

  const BufferStoreName& wanted_;
  const DefaultText text_;
  std::optional<DeclaredStore> store_;
  std::optional<OpenQuestion> question_;
  size_t depth_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace

Result<std::vector<uint8_t>> StandardDefaultsLayout(Bytes formsPackage, const BufferStoreName& store,
                                                    DefaultText text) {
  ByteReader in(formsPackage);
  const auto header = in.Struct<efi::HiiPackageHeader>();
  if (!header || header->Type() != efi::package_type::kForms || header->Length() > formsPackage.size() ||
      header->Length() < sizeof(efi::HiiPackageHeader))
    return Fail(status::kVolumeCorrupted);
  return DefaultsWalk(store, text)
      .Run(formsPackage.subspan(sizeof(efi::HiiPackageHeader), header->Length() - sizeof(efi::HiiPackageHeader)));
}

}  // namespace vorn::ifr
