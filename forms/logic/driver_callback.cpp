#include "forms/logic/driver_callback.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "core/hii/hii_protocols.h"
#include "core/hii/hii_strings.h"
#include "core/hooks/hook_table.h"
#include "core/variables/var_cache.h"
#include "forms/config/driver_context.h"
#include "forms/expr/question_storage.h"
#include "forms/logic/forms_report.h"
#include "forms/parse/parse_manager.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "forms/values/hii_text.h"
#include "forms/values/question_values.h"
#include "platform/services/firmware.h"

namespace vorn::engine {
namespace {

namespace action = efi::browser_action;
namespace vt = ifr::value_type;

struct CallbackScratch {
  VarCacheEntry oldValue;  // the question's stored bytes before the change being made
  std::u16string newText;  // a password or string question's new text
  bool hasNewText = false;
  BrowserActionHandler browserAction = nullptr;
};

CallbackScratch& Scratch() {
  static CallbackScratch scratch;
  return scratch;
}

void ForgetNewText() {
  CallbackScratch& scratch = Scratch();
  std::fill(scratch.newText.begin(), scratch.newText.end(), u'\0');
  scratch.newText.clear();
  scratch.hasNewText = false;
}

// Whatever a call's outcome, the saved value and text serve one call only.
class ScratchConsumed {
 public:
  ScratchConsumed() = default;
  ~ScratchConsumed() {
    Scratch().oldValue.Clear();
    ForgetNewText();
  }
  ScratchConsumed(const ScratchConsumed&) = delete;
  ScratchConsumed& operator=(const ScratchConsumed&) = delete;
};

// Driver callbacks are running: set for its scope, the outer value kept.
class CallbacksRunning {
 public:
  CallbacksRunning() : was_(EngineDriverCalls().callbackSweep) { EngineDriverCalls().callbackSweep = true; }
  ~CallbacksRunning() { EngineDriverCalls().callbackSweep = was_; }
  CallbacksRunning(const CallbacksRunning&) = delete;
  CallbacksRunning& operator=(const CallbacksRunning&) = delete;

 private:
  bool was_;
};

struct DriverAnswer {
  efi::Status status;
  efi::BrowserActionRequest request;
};

Result<DriverAnswer> CallDriver(efi::HiiHandle handle, efi::QuestionId questionId, uint8_t type,
                                efi::IfrTypeValue* value, efi::BrowserAction browserAction) {
  efi::HiiConfigAccessProtocol* access = TRY(ConfigAccessOf(handle));
  if (access->Callback == nullptr) return Fail(status::kUnsupported);
  DriverAnswer answer{status::kSuccess, efi::browser_request::kNone};
  DriverCallMark mark;
  CallbacksRunning running;
  answer.status = access->Callback(access, browserAction, questionId, type, value, &answer.request);
  return answer;
}

// Once the driver is back: the page changes it made take effect, then the action it asked for.
Result<void> AfterDriver(efi::BrowserActionRequest request) {
  // Before the forms are parsed there are no page changes to commit.
  static_cast<void>(DynamicPagesCommit());
  const BrowserActionHandler handler = Scratch().browserAction;
  if (request == efi::browser_request::kNone || handler == nullptr) return Ok();
  return handler(request);
}

bool IsControlCallback(efi::BrowserAction a) {
  return a == action::kChanging || a == action::kRetrieve || a == action::kFormOpen || a == action::kFormClose ||
         a == action::kDefaultStandard || a == action::kDefaultManufacturing;
}

bool IsText(IfrOp op) { return op.Is(Opcode::Password) || op.Is(Opcode::String); }

// The questions whose accepted CHANGING is followed by CHANGED.
bool SendsChanged(IfrOp op) {
  switch (op.Code()) {
    case Opcode::OneOf:
    case Opcode::Checkbox:
    case Opcode::Numeric:
    case Opcode::Password:
    case Opcode::Action:
    case Opcode::Date:
    case Opcode::Time:
    case Opcode::String:
    case Opcode::OrderedList: return true;
    default: return false;
  }
}

std::u16string TextOfBytes(Bytes bytes) {
  std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
  text.resize(size_t(std::find(text.begin(), text.end(), u'\0') - text.begin()));
  return text;
}

void EncodePassword(MutableBytes bytes) {
  HookDispatchWithArgs(HookId::HOOK_PASSWORD_ENCODE, HookStubWithArgs, uintptr_t(bytes.data()), bytes.size());
}

// The value handed to the driver: the value area (at least an IfrTypeValue, the whole ordered
// list when that is longer) and what it stands for.
struct CallbackValue {
  uint8_t type = vt::kUndefined;
  VarCacheEntry area;
  size_t width = 0;  // bytes the question stores; 0 for ACTION and REF
  std::u16string text;
  std::optional<ScratchString> scratch;

  efi::IfrTypeValue* Area() { return reinterpret_cast<efi::IfrTypeValue*>(area.Data()); }
  void SetString(efi::StringId id) { std::memcpy(area.Data(), &id, sizeof id); }
  efi::StringId String() const {
    efi::StringId id;
    std::memcpy(&id, area.Data(), sizeof id);
    return id;
  }
};

// The question's current bytes: the saved new text of a password, else the cache's (a date or
// time through its own storage).
Result<VarCacheEntry> CurrentBytes(const ControlRecord& control, IfrOp op, size_t width) {
  VarCacheEntry bytes = TRY(VarCacheEntry::Zeroed(width));
  const CallbackScratch& scratch = Scratch();
  if (op.Is(Opcode::Password) && scratch.hasNewText) {
    std::memcpy(bytes.Data(), scratch.newText.data(), std::min(width, scratch.newText.size() * sizeof(char16_t)));
  } else if (op.Is(Opcode::Date) || op.Is(Opcode::Time)) {
    const ExprAnswer value = TRY(ControlValueRead(control));
    std::memcpy(bytes.Data(), value.value.bytes.data(), std::min(width, value.value.bytes.size()));
  } else {
    TRY(VarCacheGetValue(control.variableIndex, IfrGetVarOffset(control), bytes.Span()));
  }
  return bytes;
}

uint8_t StoredValueType(IfrOp op) {
  switch (op.Code()) {
    case Opcode::OneOf:
    case Opcode::Numeric: return op.Read<uint8_t>(ifr::kNumericFlagsOffset) & ifr::numeric_flag::kSizeMask;
    case Opcode::Checkbox: return vt::kBoolean;
    case Opcode::Password:
    case Opcode::String: return vt::kString;
    case Opcode::Date: return vt::kDate;
    case Opcode::Time: return vt::kTime;
    default: return vt::kBuffer;
  }
}

// The value of a question with storage; the old value, when one was saved, goes back into the
// cache so that storage holds it while the driver sees the new one.
Result<void> StoredValue(const ControlRecord& control, IfrOp op, CallbackValue& value) {
  value.width = QuestionStorageWidth(op);
  value.area = TRY(VarCacheEntry::Zeroed(std::max(value.width, sizeof(efi::IfrTypeValue))));
  const VarCacheEntry current = TRY(CurrentBytes(control, op, value.width));
  const VarCacheEntry& old = Scratch().oldValue;
  if (old.HasData() && !op.Is(Opcode::Date) && !op.Is(Opcode::Time))
    TRY(VarCacheSetValueQuiet(control.variableIndex, IfrGetVarOffset(control), old.View()));
  value.type = StoredValueType(op);
  if (IsText(op)) {
    value.text = TextOfBytes(current.View());
    value.scratch.emplace(control.hiiHandle, value.text);
    if (value.scratch->Id() == kNoStringToken) return Fail(status::kOutOfResources);
    value.SetString(value.scratch->Id());
  } else if (value.width != 0) {
    std::memcpy(value.area.Data(), current.Data(), value.width);
  }
  return Ok();
}

// What the driver is handed; false for controls that are no question with a callback.
Result<bool> PrepareValue(const ControlRecord& control, IfrOp op, efi::BrowserAction a, CallbackValue& value) {
  if (a == action::kFormOpen) {
    value.area = TRY(VarCacheEntry::Zeroed(sizeof(efi::IfrTypeValue)));
    return true;
  }
  if (op.Is(Opcode::Action) || op.Is(Opcode::Ref)) {
    value.area = TRY(VarCacheEntry::Zeroed(sizeof(efi::IfrTypeValue)));
    value.type = op.Is(Opcode::Ref) ? vt::kRef : vt::kOther;
    if (op.Is(Opcode::Action)) value.SetString(op.Read<uint16_t>(offsetof(ifr::Action, questionConfig)));
    return true;
  }
  if (!HasStoredValue(op.Code())) return false;
  TRY(StoredValue(control, op, value));
  return true;
}

// The driver's answer into the cache.
Result<void> Store(ControlRecord& control, IfrOp op, CallbackValue& value, bool quiet) {
  const uint32_t offset = IfrGetVarOffset(control);
  if (IsText(op)) {
    if (value.width == 0) return Fail(status::kOutOfResources);
    const std::u16string text = HiiStringGet(control.hiiHandle, value.String()).value_or(u"");
    VarCacheEntry bytes = TRY(VarCacheEntry::Zeroed(value.width));
    std::memcpy(bytes.Data(), text.data(), std::min(value.width, text.size() * sizeof(char16_t)));
    if (op.Is(Opcode::Password) && PasswordControlNeedsEncoding(control) && !text.empty()) EncodePassword(bytes.Span());
    return quiet ? VarCacheSetValueQuiet(control.variableIndex, offset, bytes.View())
                 : VarCacheSetValue(control.variableIndex, offset, bytes.View());
  }
  if (op.Is(Opcode::Date) || op.Is(Opcode::Time))
    return ControlValueWrite(control, ExprValue::FromBytes(value.type, value.area.View()), std::nullopt, quiet);
  const Bytes bytes = value.area.View().first(value.width);
  return quiet ? VarCacheSetValueQuiet(control.variableIndex, offset, bytes)
               : VarCacheSetValue(control.variableIndex, offset, bytes);
}

// Whether a RETRIEVE changed the value the driver was handed.
bool Altered(const ControlRecord& control, IfrOp op, const CallbackValue& value, Bytes before) {
  if (IsText(op)) return HiiStringGet(control.hiiHandle, value.String()).value_or(u"") != value.text;
  return std::memcmp(value.area.Data(), before.data(), before.size()) != 0;
}

}  // namespace

Result<efi::HiiConfigAccessProtocol*> ConfigAccessOf(efi::HiiHandle handle) {
  efi::HiiDatabaseProtocol* database = Hii().database;
  if (database == nullptr) {
    static_cast<void>(HiiLocateProtocols());
    database = Hii().database;
  }
  if (database == nullptr) return Fail(status::kNotReady);
  efi::Handle driver = nullptr;
  TRY_STATUS(database->GetPackageListHandle(database, handle, &driver));
  return fw::HandleProtocol<efi::HiiConfigAccessProtocol>(driver, efi::kHiiConfigAccessProtocolGuid);
}

void SetBrowserActionHandler(BrowserActionHandler handler) { Scratch().browserAction = handler; }

Result<void> DriverCallbackInvoke(efi::HiiHandle handle, efi::QuestionId questionId, uint8_t type,
                                  efi::IfrTypeValue* value, efi::BrowserAction browserAction) {
  const DriverAnswer answer = TRY(CallDriver(handle, questionId, type, value, browserAction));
  TRY_STATUS(answer.status);
  return AfterDriver(answer.request);
}

Result<void> ControlInvokeCallback(ControlRecord& control, efi::QuestionId questionId, efi::BrowserAction a) {
  ScratchConsumed consumed;
  if (!IsControlCallback(a)) return Fail(status::kUnsupported);
  const IfrOp op = ControlOpcode(control);
  if (uintptr_t(control.hiiHandle) == kEngineOwnHandle || !op) return Ok();
  CallbackValue value;
  if (!TRY(PrepareValue(control, op, a, value))) return Ok();
  const VarCacheEntry before = TRY(value.area.Clone());

  DriverAnswer answer{};
  {
    ConfigContextScope context(control.hiiHandle, control.variableIndex);
    answer = TRY(CallDriver(control.hiiHandle, questionId, value.type, value.Area(), a));
  }
  const efi::Status s = answer.status;
  const bool onlyChanged = a == action::kChanging && s == status::kUnsupported;
  const bool accepted = !efi::IsError(s) || s == status::kNotFound || onlyChanged;
  const bool stores = accepted && a != action::kFormOpen && a != action::kFormClose && value.width != 0 &&
                      control.Type() != EngineControlType::Submenu;
  Result<void> result = accepted ? Ok() : Fail(s);
  if (stores && (a != action::kRetrieve || Altered(control, op, value, before.View())))
    result = Store(control, op, value, a == action::kRetrieve);
  if (accepted) {
    const Result<void> requested = AfterDriver(answer.request);
    if (result) result = requested;
  }

  if (a == action::kChanging && (!efi::IsError(s) || onlyChanged) && SendsChanged(op)) {
    DriverAnswer changed{};
    {
      ConfigContextScope context(control.hiiHandle, control.variableIndex);
      auto called = CallDriver(control.hiiHandle, questionId, value.type, value.Area(), action::kChanged);
      if (called) changed = *called;
    }
    static_cast<void>(AfterDriver(changed.request));
  }
  // A value the driver accepted but the cache could not take is a failure, CHANGED or not.
  return result;
}

Result<void> ControlInvokePromptCallback(const ControlRecord& control, efi::QuestionId questionId) {
  efi::IfrTypeValue value{};
  value.string = IfrGetPromptToken(ControlOpcode(control));
  ConfigContextScope context(control.hiiHandle, control.variableIndex);
  return DriverCallbackInvoke(control.hiiHandle, questionId, vt::kOther, &value, action::kChanging);
}

void CallbackSaveOldValue(const ControlRecord* control) {
  CallbackScratch& scratch = Scratch();
  scratch.oldValue.Clear();
  if (control == nullptr || (control->flags & control_flag::kInteractive) == 0) return;
  const size_t width = QuestionStorageWidth(ControlOpcode(*control));
  auto saved = VarCacheEntry::Zeroed(width);
  if (!saved || width == 0) return;
  if (VarCacheGetValue(control->variableIndex, IfrGetVarOffset(*control), saved->Span()))
    scratch.oldValue = std::move(*saved);
}

void CallbackSaveNewText(const ControlRecord* control, std::u16string_view text) {
  ForgetNewText();
  if (control == nullptr || (control->flags & control_flag::kInteractive) == 0) return;
  const size_t characters = IfrGetStorageWidth(ControlOpcode(*control)) / sizeof(char16_t);
  CallbackScratch& scratch = Scratch();
  scratch.newText.assign(text.substr(0, std::min(characters, text.size())));
  scratch.hasNewText = true;
}

void CallbacksInvokeAll(efi::BrowserAction a) {
  CallbacksRunning running;
  // Drivers may change their forms from inside a callback: every step reads the tables afresh.
  const FormsView& forms = Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const PageRecord* page = forms.Page(p);
    if (page == nullptr || !PageIsLive(*page)) continue;
    for (uint32_t i = 0; i < forms.ControlCount(p); ++i) {
      ControlRecord* control = forms.Control(p, i);
      if (control == nullptr || control->hiiHandle == nullptr || (control->flags & control_flag::kInteractive) == 0)
        continue;
      CallbackSaveOldValue(nullptr);
      static_cast<void>(ControlInvokeCallback(*control, control->questionId, a));
    }
  }
  // The values are all there once the drivers retrieved theirs.
  if (a == efi::browser_action::kRetrieve) FormSetsReport();
}

void CallbackScratchRelease() {
  Scratch().oldValue.Clear();
  ForgetNewText();
  ScratchStringsRelease();
}

}  // namespace vorn::engine
