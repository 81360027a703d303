#include "forms/pages/page_walks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/defaults/form_controls.h"
#include "core/hii/hii_strings.h"
#include "core/variables/var_cache.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/variable_records.h"
#include "forms/config/config_variable.h"
#include "forms/logic/condition_state.h"
#include "forms/pages/page_lookup.h"
#include "forms/parse/device_path_text.h"
#include "forms/records/form_tables.h"
#include "forms/records/ifr_accessors.h"
#include "platform/services/variables.h"

namespace vorn::engine {
namespace {

bool LeadsToAPage(const ControlRecord& control) {
  const EngineControlType type = control.Type();
  return type == EngineControlType::Submenu || type == EngineControlType::PageLink;
}

// Calls visit(control) for each control with an opcode on the page and on every page its REFs
// lead to, each page once.
template <typename Visit>
Result<void> WalkPages(uint32_t pageIndex, Visit visit) {
  PageVisitList pages;
  TRY(pages.PageVisitedAdd(pageIndex));
  const FormsView& forms = Forms();
  for (uint32_t i = 0; i < pages.Count(); ++i) {
    const uint32_t page = pages.At(i);
    const PageRecord* record = forms.Page(page);
    if (record == nullptr || !PageIsLive(*record)) continue;
    for (uint32_t position = 0; position < forms.ControlCount(page); ++position) {
      ControlRecord& control = *forms.Control(page, position);
      if (control.opcode == 0) continue;
      if (LeadsToAPage(control)) {
        const uint16_t target = control.refPageIndex;
        if (target != kNotARefPage && target != 0 && !pages.PageVisited(target)) TRY(pages.PageVisitedAdd(target));
        continue;
      }
      visit(control);
    }
  }
  return Ok();
}

struct StoredSpan {
  uint32_t offset;
  uint32_t width;
};

std::optional<StoredSpan> SpanOf(const ControlRecord& control) {
  const uint32_t width = QuestionStorageWidth(ControlOpcode(control));
  if (width == 0) return std::nullopt;
  return StoredSpan{IfrGetVarOffset(control), width};
}

// A variable being submitted: its stored bytes with the form's questions laid over them.
struct PendingVariable {
  uint32_t index;
  VarCacheEntry bytes;
};

// Grows the stored bytes to `end`; where storage has no bytes, the cached ones stand.
Result<void> GrowTo(PendingVariable& pending, size_t end) {
  const size_t had = pending.bytes.Size();
  if (had >= end) return Ok();
  TRY(pending.bytes.GrowTo(end));
  return VarCacheGetValue(pending.index, uint32_t(had), pending.bytes.Span().subspan(had));
}

// A variable that storage holds shorter than the cache (or not at all) is written whole.
Result<void> GrowToCached(PendingVariable& pending) {
  const VarCacheEntry* cached = EngineVariables().working.At(pending.index);
  return GrowTo(pending, cached != nullptr ? cached->Size() : 0);
}

Result<void> LayOver(PendingVariable& pending, const ControlRecord& control, StoredSpan span) {
  TRY(GrowTo(pending, size_t{span.offset} + span.width));
  return VarCacheGetValue(control.variableIndex, span.offset, pending.bytes.Span().subspan(span.offset, span.width));
}

Result<void> WriteVariable(const PendingVariable& pending) {
  const VariableRecord* record = TRY(VariableRecordAt(pending.index));
  if ((record->flags & variable_flag::kReadOnly) != 0 || pending.bytes.Size() == 0) return Ok();
  if (VarIsNvramBacked(pending.index, *record)) {
    const std::u16string name(VariableName(*record));
    return fw::VariableWrite(name.c_str(), record->guid, VariableAttributes(*record), pending.bytes.View());
  }
  return ConfigVarRoute(*record, pending.bytes.View());
}

void KeepFirstFailure(Result<void>& first, const Result<void>& next) {
  if (first && !next) first = next;
}

// The live page of a package list whose driver's device path reads as `text`: the one with the
// form, else its first.
std::optional<uint16_t> PageOfDevice(std::u16string_view text, efi::FormId formId) {
  std::optional<uint16_t> first;
  const FormsView& forms = Forms();
  for (uint32_t i = 0; i < forms.PageCount(); ++i) {
    const PageRecord* page = forms.Page(i);
    if (page == nullptr || !PageIsLive(*page)) continue;
    auto path = HiiHandleDevicePath(page->hiiHandle);
    if (!path) continue;
    auto pathText = DevicePathToTextCached(*path);
    if (!pathText || *pathText != text) continue;
    if (page->formId == formId) return uint16_t(i);
    if (!first) first = uint16_t(i);
  }
  return first;
}

// The page a device-path string names; the own page for an empty or missing text and a device
// with no forms.
uint16_t PageOfDevicePathString(const ControlRecord& control, efi::StringId devicePath, efi::FormId formId,
                                uint16_t ownPage) {
  const auto text = HiiStringGet(control.hiiHandle, devicePath);
  if (!text || text->empty()) return ownPage;
  return PageOfDevice(*text, formId).value_or(ownPage);
}

const efi::Guid* FormSetGuidOf(const PageRecord& page) {
  const FormSetRecord* formSet = Forms().FormSet(page.formSetIndex);
  return formSet != nullptr ? &formSet->guid : nullptr;
}

// REF5: the target is the question's value, an EFI_HII_REF in its standard default.
void ResolveByValue(const PageRecord& page, ControlRecord& control) {
  if (control.valueSize != sizeof(efi::HiiRef)) return;
  efi::HiiRef target;
  std::memcpy(&target, ControlDefault(control, DefaultKind::Standard).data(), sizeof target);
  uint16_t targetPage = page.pageIndex;
  if (target.devicePath != 0) {
    targetPage = PageOfDevicePathString(control, target.devicePath, target.formId, page.pageIndex);
  } else if (target.formSetGuid != efi::Guid{}) {
    targetPage = PageFindByFormSetGuid(target.formSetGuid, target.formId).value_or(page.pageIndex);
  }
  control.refPageIndex = targetPage;
  control.refQuestionId = 0;
  // Question id 0 ("go to this form") is met by any control that asks nothing.
  if (PageControlIndexByQuestion(targetPage, target.questionId))
    control.refQuestionId = target.questionId;
  else
    control.refPageIndex = page.pageIndex;
}

// REF3 and REF4: the form set by GUID; a form set of another GUID makes its page a child of the
// REF's page.
void ResolveByFormSet(const PageRecord& page, ControlRecord& control, IfrOp op) {
  const efi::FormId formId = op.Read<uint16_t>(ifr::kRefFormIdOffset);
  const efi::Guid formSet = op.Read<efi::Guid>(ifr::kRefFormSetOffset);
  const efi::Guid* own = FormSetGuidOf(page);
  if (formSet != efi::Guid{}) {
    if (const auto found = PageFindByFormSetGuid(formSet, formId)) {
      control.refPageIndex = *found;
      PageRecord* target = Forms().Page(*found);
      if (target != nullptr && (own == nullptr || *own != formSet)) target->parentIndex = page.pageIndex;
      return;
    }
  }
  if (own != nullptr)
    if (const auto found = PageFindByFormSetGuid(*own, formId)) control.refPageIndex = *found;
}

}  // namespace

bool PageVisitList::PageVisited(uint32_t pageIndex) const {
  return std::find(pages_.begin(), pages_.end(), pageIndex) != pages_.end();
}

Result<void> PageVisitList::PageVisitedAdd(uint32_t pageIndex) {
  if (PageVisited(pageIndex)) return Ok();
  return pages_.Append(pageIndex);
}

Result<void> PageSubmit(uint32_t pageIndex) {
  std::vector<PendingVariable> pending;
  Result<void> result;
  TRY(WalkPages(pageIndex, [&](const ControlRecord& control) {
    const auto span = SpanOf(control);
    if (!span) return;
    auto found = std::find_if(pending.begin(), pending.end(),
                              [&](const PendingVariable& p) { return p.index == control.variableIndex; });
    if (found == pending.end()) {
      auto stored = VarReadByIndex(control.variableIndex);
      pending.push_back(PendingVariable{control.variableIndex, stored ? std::move(*stored) : VarCacheEntry()});
      found = pending.end() - 1;
      KeepFirstFailure(result, GrowToCached(*found));
    }
    KeepFirstFailure(result, LayOver(*found, control, *span));
  }));
  for (const PendingVariable& variable : pending) KeepFirstFailure(result, WriteVariable(variable));
  return result;
}

Result<void> PageDiscard(uint32_t pageIndex) {
  Result<void> result;
  TRY(WalkPages(pageIndex, [&](const ControlRecord& control) {
    const auto span = SpanOf(control);
    if (!span) return;
    auto stored = VarReadByIndex(control.variableIndex);
    if (!stored || stored->Size() < size_t{span->offset} + span->width) return;
    KeepFirstFailure(result, VarBufferWrite(EngineVariables().working, control.variableIndex, span->offset,
                                            stored->View().subspan(span->offset, span->width)));
  }));
  return result;
}

Result<void> DefaultsCacheBuild(VarCacheArray& cache, uint32_t flags) {
  TRY(VarCacheCreate(cache));
  const DefaultKind kind = (flags & kManufacturingDefaults) != 0 ? DefaultKind::Manufacturing : DefaultKind::Standard;
  ForEachFormControl([&](uint32_t, const ControlRecord& control) {
    if (control.valueSize == 0) return;
    const auto record = VariableRecordAt(control.variableIndex);
    if (!record || VarIsNvramBacked(control.variableIndex, **record)) return;
    const size_t width = std::min<size_t>(IfrGetStorageWidth(ControlOpcode(control)), control.valueSize);
    if (width == 0) return;
    static_cast<void>(VarBufferWrite(cache, control.variableIndex, IfrGetVarOffset(control),
                                     ControlDefault(control, kind).first(width)));
  });
  return Ok();
}

Result<void> PageDefaultsLoadById(const ControlRecord& control, efi::DefaultId defaultId) {
  Result<void> result;
  const FormsView& forms = Forms();
  for (uint32_t i = 0; i < forms.ControlCount(control.pageIndex); ++i) {
    const ControlRecord& c = *forms.Control(control.pageIndex, i);
    if (c.opcode == 0) continue;
    const uint32_t offset = IfrGetVarOffset(c);
    const size_t width = std::min<size_t>(QuestionStorageWidth(ControlOpcode(c)), c.valueSize);
    for (uint8_t n = 0; n < c.extraDefaultCount && width != 0; ++n) {
      const ExtraDefault extra = ControlExtraDefault(c, n);
      if (extra.id == defaultId)
        KeepFirstFailure(result, VarCacheSetValue(c.variableIndex, offset, extra.value.first(width)));
    }
    if ((c.flags & control_flag::kExpressionDefault) == 0) continue;
    auto value = DefaultValueEvaluate(c, defaultId);
    if (!value || value->Size() == 0) continue;
    KeepFirstFailure(result, VarCacheSetValue(c.variableIndex, offset, value->View()));
    if (defaultId == kStandardDefaultsMirror && EngineVariables().standard.Present())
      KeepFirstFailure(result, VarBufferWrite(EngineVariables().standard, c.variableIndex, offset, value->View()));
  }
  return result;
}

Result<void> RefTargetResolve(const PageRecord& page, ControlRecord& control) {
  const IfrOp op = ControlOpcode(control);
  if (!op.Is(Opcode::Ref) || control.hiiHandle == nullptr) return Fail(status::kInvalidParameter);
  const size_t length = op.Length();
  if (length == sizeof(ifr::Ref5)) {
    ResolveByValue(page, control);
    return Ok();
  }
  if (length < sizeof(ifr::Ref2)) return Ok();
  control.refQuestionId = op.Read<uint16_t>(ifr::kRefQuestionIdOffset);
  if (length < sizeof(ifr::Ref3)) return Ok();
  ResolveByFormSet(page, control, op);
  if (length < sizeof(ifr::Ref4)) return Ok();
  const efi::StringId devicePath = op.Read<uint16_t>(ifr::kRefDevicePathOffset);
  if (devicePath != 0)
    control.refPageIndex =
        PageOfDevicePathString(control, devicePath, op.Read<uint16_t>(ifr::kRefFormIdOffset), page.pageIndex);
  return Ok();
}

void RefTargetsResolveAll() {
  const FormsView& forms = Forms();
  for (uint32_t p = 0; p < forms.PageCount(); ++p) {
    const PageRecord* page = forms.Page(p);
    if (page == nullptr || !PageIsLive(*page)) continue;
    for (uint32_t i = 0; i < forms.ControlCount(p); ++i) {
      ControlRecord& control = *forms.Control(p, i);
      if (control.Type() == EngineControlType::Submenu && ControlOpcode(control).Is(Opcode::Ref))
        static_cast<void>(RefTargetResolve(*page, control));
    }
  }
}

}  // namespace vorn::engine
