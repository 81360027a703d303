#include "forms/parse/forms_parser.h"

#include <memory>
#include <new>

#include "forms/ifr/ifr_op.h"
#include "forms/parse/form_id_map.h"
#include "forms/parse/parse_errors.h"
#include "forms/parse/question_walk.h"
#include "forms/parse/variable_stores.h"
#include "forms/records/variable_naming.h"

namespace vorn::engine {
namespace {

constexpr uint32_t kSetupVariableAttributes = 7;  // non-volatile, boot-service and runtime access
constexpr size_t kPackageHeaderSize = sizeof(efi::HiiPackageHeader);
// The root page lays its entries out in rows of seven; the eighth starts after a gap.
constexpr uint32_t kRootEntriesBeforeGap = 7;

bool IsAcceptedClass(const efi::Guid& guid) {
  return guid == ifr::kPlatformSetupFormSetGuid || guid == ifr::kDriverHealthFormSetGuid;
}

std::optional<efi::Guid> FirstClassGuid(IfrOp formSet) {
  const uint8_t count = formSet.Read<uint8_t>(offsetof(ifr::FormSet, flags)) & ifr::kClassGuidCountMask;
  if (count == 0) return std::nullopt;
  return formSet.Read<efi::Guid>(sizeof(ifr::FormSet));
}

struct PageDeleter {
  void operator()(Page* page) const { delete page; }
};
using PagePtr = std::unique_ptr<Page, PageDeleter>;

// Renumbering when a page takes the place of a removed one: `from` becomes `to` and every index
// above `from` moves one down, since `from` is never used.
struct PageMove {
  uint16_t from;
  uint16_t to;

  void Apply(uint16_t& index) const {
    if (index == kNotARefPage || index == 0) return;
    if (index == from) {
      index = to;
    } else if (index > from) {
      --index;
    }
  }
};

class FormSetWalker {
 public:
  FormSetWalker(ParseEnvironment& env, FormSetEntry& entry) : env_(env), entry_(entry) {}
  Result<void> Walk();

 private:
  Result<bool> OpenFormSet(IfrOp op);
  void CloseFormSet();
  Result<void> AddRootEntry(uint16_t firstPage);
  Result<PagePtr> BuildPage(IfrOp form);
  void PlaceOutsidePage(PageRecord& page);
  Result<void> AppendPage(PagePtr page);
  Page* RemovedPageFor(const PageRecord& page) const;
  void MovePages(const PageMove& move, Page& page);
  void Push(Opcode code) {
    if (depth_ < kMaxScopeDepth) scopes_[depth_] = code;
    ++depth_;
  }

  ParseEnvironment& env_;
  FormSetEntry& entry_;
  VarStoreMap varStores_;
  FormIdMap formIds_;
  IfrOp formSet_;
  efi::Guid guid_{};
  std::optional<efi::Guid> classGuid_;
  uint16_t class_ = 0;
  uint16_t subclass_ = 0;

  IfrOp formLevelCondition_;
  int formLevelDepth_ = 0;
  bool armed_ = true;

  Opcode scopes_[kMaxScopeDepth] = {};
  int depth_ = 0;

  fw::PoolArray<Page*> pages_;  // this form set's pages so far
  ControlRecord* rootEntry_ = nullptr;
  Status result_ = status::kSuccess;
};

bool IsDriverHealth(const efi::Guid& guid, const std::optional<efi::Guid>& classGuid) {
  return guid == ifr::kDriverHealthFormSetGuid || (classGuid && *classGuid == ifr::kDriverHealthFormSetGuid);
}
bool IsUserCredential(const efi::Guid& guid, const std::optional<efi::Guid>& classGuid) {
  return guid == ifr::kUserCredentialFormSetGuid || (classGuid && *classGuid == ifr::kUserCredentialFormSetGuid);
}

Result<void> FormSetWalker::AddRootEntry(uint16_t firstPage) {
  Page* root = env_.tables.PageAt(0);
  if (root == nullptr || env_.tables.FirstControl() == nullptr) return Ok();
  const uint8_t spacers = env_.rootEntries == kRootEntriesBeforeGap ? 2 : 1;
  for (uint8_t i = 0; i < spacers; ++i) TRY(root->Append(env_.tables.FirstControl()));
  ControlRecord* entry = TRY(env_.tables.NewControl(sizeof(ControlRecord)));
  entry->hiiHandle = entry_.handle;
  entry->type = uint16_t(EngineControlType::Submenu);
  entry->refPageIndex = firstPage;
  entry->flags = control_flag::kValid;
  TRY(root->Append(entry));
  rootEntry_ = entry;
  entry_.rootEntries.push_back({entry, spacers});
  ++env_.rootEntries;
  return Ok();
}

// What belongs to one form set goes with its END; the variable stores stay for the package.
void FormSetWalker::CloseFormSet() {
  formIds_ = FormIdMap();
  formSet_ = IfrOp();
  classGuid_.reset();
  class_ = 0;
  subclass_ = 0;
  rootEntry_ = nullptr;
}

// False when the form set is not one the engine shows.
Result<bool> FormSetWalker::OpenFormSet(IfrOp op) {
  classGuid_ = FirstClassGuid(op);
  if (!classGuid_ || !IsAcceptedClass(*classGuid_)) return false;
  formSet_ = op;
  guid_ = op.Read<efi::Guid>(offsetof(ifr::FormSet, guid));
  Push(Opcode::FormSet);

  if (!SetupVariableFind(env_.tables, guid_)) {
    VariableRecord setup{};
    setup.guid = guid_;
    SetVariableName(setup, u"Setup");
    setup.attributes = kSetupVariableAttributes;
    TRY(ParseTableAppendVariable(env_, setup));
  }
  const uint16_t firstPage = env_.NextPageIndex();
  TRY(formIds_.Build(op, firstPage));
  TRY(AddRootEntry(firstPage));
  return true;
}

void FormSetWalker::PlaceOutsidePage(PageRecord& page) {
  page.titleToken = formSet_.Read<uint16_t>(offsetof(ifr::FormSet, formSetTitle));
  const bool driverHealth = IsDriverHealth(guid_, classGuid_);
  const bool userCredential = IsUserCredential(guid_, classGuid_);
  if (env_.sendForm == nullptr) {
    if (driverHealth) {
      result_ = status::kAborted;
    } else if (!userCredential) {
      page.flags |= page_flag::kOtherFormSets;
      page.parentIndex = env_.otherFormSetsPage;
    }
    page.flags |= page_flag::kHidden;
    return;
  }
  if (page.parentIndex != 0) return;
  const bool hidden = env_.sendForm->formSet ? !(*env_.sendForm->formSet == guid_) : (driverHealth || userCredential);
  if (hidden) {
    page.flags |= page_flag::kHidden;
  } else {
    page.flags &= ~page_flag::kHidden;
  }
}

Result<PagePtr> FormSetWalker::BuildPage(IfrOp form) {
  PagePtr page(new (std::nothrow) Page);
  if (!page) return Fail(status::kOutOfResources);
  PageRecord& record = page->record;
  record.hiiHandle = entry_.handle;
  record.formId = form.Read<uint16_t>(offsetof(ifr::Form, formId));
  record.pageIndex = env_.NextPageIndex();
  record.formSetIndex = TRY(FormSetTableFind(env_.tables, guid_, class_, subclass_));
  record.parentIndex = formIds_.ParentOfPage(record.pageIndex);
  if (form.Is(Opcode::FormMap)) {
    const size_t methods = (form.Length() - sizeof(ifr::FormMap)) / sizeof(ifr::FormMapMethod);
    record.titleToken = form.Read<uint16_t>(sizeof(ifr::FormMap));
    for (size_t i = 0; i < methods; ++i) {
      const size_t at = sizeof(ifr::FormMap) + i * sizeof(ifr::FormMapMethod);
      if (form.Read<efi::Guid>(at + offsetof(ifr::FormMapMethod, methodIdentifier)) != ifr::kStandardFormGuid) continue;
      record.titleToken = form.Read<uint16_t>(at);
      record.flags |= page_flag::kStandardMap;
      break;
    }
  } else {
    record.titleToken = form.Read<uint16_t>(offsetof(ifr::Form, formTitle));
  }
  if (!env_.IsSetupDataFormSet(guid_) && record.parentIndex == 0) PlaceOutsidePage(record);
  return page;
}

Page* FormSetWalker::RemovedPageFor(const PageRecord& page) const {
  if (env_.returningHandle == nullptr || env_.returningHandle != entry_.handle) return nullptr;
  for (uint32_t i = 1; i < env_.tables.PageCount(); ++i) {
    Page* old = env_.tables.PageAt(i);
    if (IsRemovedHandle(old->record.hiiHandle) && old->record.formId == page.formId &&
        old->record.formSetIndex == page.formSetIndex)
      return old;
  }
  return nullptr;
}

void FormSetWalker::MovePages(const PageMove& move, Page& page) {
  auto renumber = [&](Page& p) {
    move.Apply(p.record.parentIndex);
    for (ControlRecord* control : p.controls) move.Apply(control->refPageIndex);
  };
  for (Page* built : pages_) renumber(*built);
  renumber(page);
  for (ControlRecord* control : page.controls) control->pageIndex = move.to;
  if (rootEntry_ != nullptr) move.Apply(rootEntry_->refPageIndex);
  formIds_.MovePage(move.from, move.to);
}

Result<void> FormSetWalker::AppendPage(PagePtr page) {
  TRY(pages_.Reserve(pages_.size() + 1));
  if (Page* old = RemovedPageFor(page->record)) {
    // The form comes back to its old place: what pointed at the new index now points there.
    MovePages({page->record.pageIndex, old->record.pageIndex}, *page);
    const uint16_t index = old->record.pageIndex;
    old->record = page->record;
    old->record.pageIndex = index;
    old->controls = std::move(page->controls);
    (void)pages_.Append(old);
    return Ok();
  }
  TRY(env_.tables.AdoptPage(page.get()));
  (void)pages_.Append(page.release());
  return Ok();
}

Result<void> FormSetWalker::Walk() {
  const Bytes package = entry_.Package();
  const uint8_t* end = package.data() + package.size();
  IfrOp op(package.data() + kPackageHeaderSize);
  while (op.Address() < end) {
    const Opcode code = op.Code();
    switch (code) {
      case Opcode::FormSet: {
        if (!TRY(OpenFormSet(op))) {
          formLevelCondition_ = IfrOp();
          armed_ = true;
          return Fail(status::kAborted);
        }
        op = op.Next();
        continue;
      }
      case Opcode::VarStore:
      case Opcode::VarStoreNameValue:
      case Opcode::VarStoreEfi: TRY(VarStoreOpcodeParse(env_, varStores_, op, entry_.handle)); break;
      case Opcode::Guid: {
        const auto extension = op.As<ifr::GuidExtension>();
        if (extension && extension->extendOpcode == ifr::extend_opcode::kClass) class_ = extension->value;
        if (extension && extension->extendOpcode == ifr::extend_opcode::kSubclass) subclass_ = extension->value;
        break;
      }
      case Opcode::SuppressIf:
      case Opcode::GrayOutIf:
      case Opcode::DisableIf:
        if (armed_) {
          formLevelCondition_ = op;
          formLevelDepth_ = depth_;
          armed_ = false;
        }
        break;
      case Opcode::End: {
        if (depth_ > 0) --depth_;
        if (formLevelCondition_ && depth_ == formLevelDepth_) {
          formLevelCondition_ = IfrOp();
          armed_ = true;
        }
        // A form set ends with its scope; another may follow it in the same package.
        if (depth_ == 0) CloseFormSet();
        break;
      }
      case Opcode::Form:
      case Opcode::FormMap: {
        PagePtr page = TRY(BuildPage(op));
        FormWalkContext context{env_, entry_.handle, varStores_, formIds_, formLevelCondition_, *page};
        const FormWalkResult walked = FormQuestionWalk(context, op);
        const bool overfull = page->controls.size() >= kControlLimit;
        TRY(AppendPage(std::move(page)));
        if (overfull) ParseErrorBox(u"Reached WVK Maximum supported Controls");
        if (efi::IsError(walked.status)) result_ = walked.status;
        op = IfrOp(op.Address() + walked.consumed);
        continue;
      }
      default: break;
    }
    if (op.OpensScope() && code != Opcode::FormSet) Push(code);
    op = op.Next();
  }
  return efi::IsError(result_) ? Fail(result_) : Ok();
}

}  // namespace

Result<uint16_t> FormSetTableFind(ParsedTables& tables, const efi::Guid& guid, uint16_t formSetClass,
                                  uint16_t subclass) {
  for (uint32_t i = 0; i < tables.FormSetCount(); ++i) {
    const FormSetRecord& r = *tables.FormSetAt(i);
    if (r.guid == guid && r.formSetClass == formSetClass && r.subclass == subclass) return uint16_t(i);
  }
  return uint16_t(TRY(tables.AppendFormSet({guid, formSetClass, subclass})));
}

Result<void> FormSetParse(ParseEnvironment& env, FormSetEntry& entry) {
  if (!entry.HasPackage()) return Fail(status::kUnsupported);
  ByteReader in(entry.Package());
  const efi::HiiPackageHeader header{TRY(in.U32())};
  if (header.Type() != efi::package_type::kForms) return Fail(status::kUnsupported);
  FormSetWalker walker(env, entry);
  auto result = walker.Walk();
  entry.parsed = true;
  return result;
}

}  // namespace vorn::engine
