// An application that shows a form of its own through the Form Browser2 protocol, as a driver's
// configuration tool or an operating system's loader would: it publishes a small package list (one
// form with a subtitle, two texts and a live question, English strings) with a Config Access
// protocol, calls SendForm with that list alone, and tells the trace what SendForm returned before
// it goes back to the boot manager. The live question refreshes on an event group: every few
// seconds the application changes its stored value and signals the group, as a driver watching a
// device would, and it traces every callback the browser makes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/forms/string_package.h"
#include "platform/ifr/ifr_builder.h"
#include "platform/runtime/image_main.h"
#include "platform/services/firmware.h"
#include "platform/services/status_code.h"
#include "platform/uefi/protocols/hii.h"

using namespace vorn;

namespace {

constexpr efi::Guid kFormSetGuid = {0x3E1C7A52, 0x9D04, 0x4F6B, {0x8A, 0x17, 0x52, 0xC9, 0x0E, 0x6D, 0xB3, 0x41}};
constexpr efi::FormId kFormId = 0x7A51;
constexpr efi::QuestionId kLiveQuestion = 0x7A52;
constexpr efi::Guid kLiveStoreGuid = {0x3E1C7A53, 0x9D04, 0x4F6B, {0x8A, 0x17, 0x52, 0xC9, 0x0E, 0x6D, 0xB3, 0x42}};
// The question's refresh opcode and the event made in LiveChange both carry this GUID. If they
// differed, the signal would not reach the open form.
constexpr efi::Guid kLiveGroupGuid = {0x3E1C7A54, 0x9D04, 0x4F6B, {0x8A, 0x17, 0x52, 0xC9, 0x0E, 0x6D, 0xB3, 0x43}};
// The form's variable store spells the same name in ASCII. Name, GUID and attributes must agree in
// both places, or the browser would look for another variable than the one written here.
constexpr char16_t kLiveStoreName[] = u"SendFormLive";
constexpr efi::VarStoreId kLiveStore = 1;
// Boot service access alone makes the variable volatile: it is gone after a reset and not visible
// to a running operating system.
constexpr uint32_t kLiveAttributes = efi::variable_attribute::kBootServiceAccess;
constexpr uint64_t kChangeEvery100ns = 40'000'000;  // 4 s
constexpr size_t kLineSize = 128;

// String IDs count from 1, since 0 means no string in HII, and run on without gaps to kLoud at 9.
// The language name has to be ID 1. kEnglish lists its texts in this same order, so a new token
// belongs at the same place in both.
enum Token : efi::StringId {
  kLanguageName = 1,
  kTitle,
  kSubtitle,
  kFirstLine,
  kSecondLine,
  kLivePrompt,
  kLiveHelp,
  kQuiet,
  kLoud,
};
constexpr board::TokenText kEnglish[] = {
    {kLanguageName, u"English"},
    {kTitle, u"SendForm trial"},
    {kSubtitle, u"A form of the trial application"},
    {kFirstLine, u"Only this form is shown"},
    {kSecondLine, u"Escape returns to the application"},
    {kLivePrompt, u"Fan level"},
    {kLiveHelp, u"Changed by the application every few seconds"},
    {kQuiet, u"Quiet"},
    {kLoud, u"Loud"},
};

void Trace(const char* text) { static_cast<void>(ReportDebugText(text)); }

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The nested lambdas mirror the IFR scopes: form set, then form, then question. The variable store
// is declared in the form set ahead of the question that refers to it by ID.
std::vector<uint8_t> FormsPackage() {
  ifr::IfrBuilder ifr;
  ifr.FormSet({.guid = kFormSetGuid, .title = kTitle}, [&] {
    ifr.VarStoreEfi(
        {.id = kLiveStore, .guid = kLiveStoreGuid, .name = "SendFormLive", .size = 1, .attributes = kLiveAttributes});
    ifr.Form({.id = kFormId, .title = kTitle}, [&] {
      ifr.Subtitle(kSubtitle);
      ifr.Text(kFirstLine);
      ifr.Text(kSecondLine);
      // The callback flag is what makes the browser call Callback for this question. Its storage
      // is the single byte of kLiveStore, hence the U8 width.
      ifr.OneOf({.prompt = kLivePrompt,
                 .help = kLiveHelp,
                 .id = kLiveQuestion,
                 .varStore = kLiveStore,
                 .flags = efi::ifr::question_flag::kCallback},
                ifr::Width::U8, [&] {
                  // The option values are the two that LiveChange switches between; a stored value
                  // without an option would have no text to show.
                  ifr.Option(kQuiet, 0);
                  ifr.Option(kLoud, 1);
                  // Ties the question to the event group, so that a signal makes the browser read
                  // the value again.
                  ifr.RefreshId(kLiveGroupGuid);
                });
    });
  });
  return ifr.Package();
}

// Lays out header, forms, strings and an end package in one buffer. The header's room is reserved
// first and filled last, because its length covers the whole list: with F bytes of forms and S of
// strings it is 20 + F + S + 4.
std::vector<uint8_t> PackageList() {
  std::vector<uint8_t> out(sizeof(efi::HiiPackageListHeader));
  Append(out, FormsPackage());
  Append(out, board::StringPackage("en-US", kLanguageName, kEnglish));
  const efi::HiiPackageHeader end{efi::PackageHeaderWord(sizeof(efi::HiiPackageHeader), efi::package_type::kEnd)};
  const auto* endBytes = reinterpret_cast<const uint8_t*>(&end);
  out.insert(out.end(), endBytes, endBytes + sizeof end);
  const efi::HiiPackageListHeader header{kFormSetGuid, uint32_t(out.size())};
  std::memcpy(out.data(), &header, sizeof header);
  return out;
}

// ---- The live question ------------------------------------------------------------------------

const char* ActionName(efi::BrowserAction action) {
  switch (action) {
    case efi::browser_action::kChanging: return "CHANGING";
    case efi::browser_action::kChanged: return "CHANGED";
    case efi::browser_action::kRetrieve: return "RETRIEVE";
    case efi::browser_action::kFormOpen: return "FORM_OPEN";
    case efi::browser_action::kFormClose: return "FORM_CLOSE";
    default: return "OTHER";
  }
}

// The browser does not need this routine to read the question, so it has no results to give.
efi::Status EFIAPI ExtractConfig(const efi::HiiConfigAccessProtocol*, const efi::Char16*, efi::Char16** progress,
                                 efi::Char16**) {
  if (progress != nullptr) *progress = nullptr;
  return efi::status::kNotFound;  // the question's storage is an EFI variable the browser reads itself
}

efi::Status EFIAPI RouteConfig(const efi::HiiConfigAccessProtocol*, const efi::Char16*, efi::Char16** progress) {
  if (progress != nullptr) *progress = nullptr;
  return efi::status::kNotFound;
}

// Only traces, and returns success so that the browser carries on with its own handling. The value
// is read from the union only when the type says it is a byte; otherwise 0 is printed, so a traced
// 0 may also mean that no such value came.
efi::Status EFIAPI Callback(const efi::HiiConfigAccessProtocol*, efi::BrowserAction action, efi::QuestionId questionId,
                            uint8_t type, efi::IfrTypeValue* value, efi::BrowserActionRequest*) {
  char line[kLineSize];
  const unsigned shown = value != nullptr && type == efi::ifr::value_type::kUint8 ? value->u8 : 0;
  snprintf(line, sizeof line, "vorn-sendform: callback %s question 0x%X value %u\n", ActionName(action),
           unsigned(questionId), shown);
  Trace(line);
  return efi::status::kSuccess;
}

// The address of this table identifies the interface, so installing and uninstalling must both
// pass this same object.
const efi::HiiConfigAccessProtocol kConfigAccess = {ExtractConfig, RouteConfig, Callback};

// Does nothing: a notify-signal event must have a notification function, and LiveChange needs the
// event only to reach its group.
void EFIAPI LiveChangeHeard(efi::Event, void*) {}

// The one byte shared by the first write at start and by each timer tick.
uint8_t& LiveValue() {
  static uint8_t value = 0;
  return value;
}

// The device changed: the stored value goes the other way, and the group hears of it.
void EFIAPI LiveChange(efi::Event, void*) {
  // Flips between 0 and 1. The application stores 0 at start, so the first tick stores 1, the
  // second 0.
  LiveValue() ^= 1;
  // The write comes before the signal, since the browser reads the variable when it hears the
  // group.
  static_cast<void>(fw::System().runtimeServices->SetVariable(kLiveStoreName, &kLiveStoreGuid, kLiveAttributes,
                                                              sizeof(uint8_t), &LiveValue()));
  // Signalling one member of an event group signals all of them, so a short-lived event of our own
  // is enough to reach the browser's. It is made and closed on each tick. If it cannot be made,
  // the stored value has changed but the form is not told.
  efi::Event group = nullptr;
  if (efi::IsError(fw::Boot().CreateEventEx(efi::event_type::kNotifySignal, efi::tpl::kCallback, LiveChangeHeard,
                                            nullptr, &kLiveGroupGuid, &group)))
    return;
  char line[kLineSize];
  snprintf(line, sizeof line, "vorn-sendform: stored value %u, signalling the group\n", unsigned(LiveValue()));
  Trace(line);
  fw::Boot().SignalEvent(group);
  fw::Boot().CloseEvent(group);
}

}  // namespace

// Sets everything up before SendForm, because that call returns only when the user leaves the
// form; until then the timer and the callbacks do the work. The variable, the Config Access
// protocol and the timer come first, then the package list, and teardown follows once the form has
// closed.
efi::Status VornApplicationMain(efi::Handle image, efi::SystemTable*) {
  auto database = fw::LocateProtocol<efi::HiiDatabaseProtocol>(efi::kHiiDatabaseProtocolGuid);
  auto browser = fw::LocateProtocol<efi::FormBrowser2Protocol>(efi::kFormBrowser2ProtocolGuid);
  if (!database || !browser) {
    Trace("vorn-sendform: no HII database or form browser\n");
    return efi::status::kNotFound;
  }
  // Gives the question a stored value before the form is first read.
  static_cast<void>(fw::System().runtimeServices->SetVariable(kLiveStoreName, &kLiveStoreGuid, kLiveAttributes,
                                                              sizeof(uint8_t), &LiveValue()));
  // The call takes a pointer to a handle and would make a new one if it were null. Starting from
  // the image handle puts the protocol on the image itself.
  efi::Handle owner = image;
  if (efi::IsError(fw::Boot().InstallProtocolInterface(&owner, &efi::kHiiConfigAccessProtocolGuid,
                                                       efi::InterfaceType::Native,
                                                       const_cast<efi::HiiConfigAccessProtocol*>(&kConfigAccess)))) {
    Trace("vorn-sendform: no Config Access\n");
    return efi::status::kOutOfResources;
  }
  efi::Event changes = nullptr;
  // The notification runs at callback level, so it can interrupt the browser while that waits for
  // a key.
  if (efi::IsError(fw::Boot().CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal, efi::tpl::kCallback,
                                          LiveChange, nullptr, &changes)) ||
      efi::IsError(fw::Boot().SetTimer(changes, efi::TimerDelay::Periodic, kChangeEvery100ns))) {
    Trace("vorn-sendform: no timer for the live question\n");
    return efi::status::kOutOfResources;
  }
  const std::vector<uint8_t> list = PackageList();
  efi::HiiHandle handle = nullptr;
  // The image handle goes in as the driver handle: through it the browser finds the Config Access
  // protocol installed above.
  const efi::Status added = (*database)->NewPackageList(
      *database, reinterpret_cast<const efi::HiiPackageListHeader*>(list.data()), image, &handle);
  if (efi::IsError(added)) {
    Trace("vorn-sendform: the package list was refused\n");
    return added;
  }
  Trace("vorn-sendform: calling SendForm\n");
  efi::BrowserActionRequest request = 0;
  // One handle in the array confines the browser to this list. No form set GUID and form ID 0
  // leave the starting form to the browser, and the list holds just one.
  const efi::Status shown = (*browser)->SendForm(*browser, &handle, 1, nullptr, 0, nullptr, &request);
  char line[kLineSize];
  snprintf(line, sizeof line, "vorn-sendform: SendForm returned 0x%llX with action %llu\n",
           static_cast<unsigned long long>(shown), static_cast<unsigned long long>(request));
  Trace(line);
  // The timer goes first, so no tick changes the value or signals the group during teardown. The
  // list then goes before the protocol that its question calls into.
  fw::Boot().CloseEvent(changes);
  static_cast<void>((*database)->RemovePackageList(*database, handle));
  static_cast<void>(fw::Boot().UninstallProtocolInterface(image, &efi::kHiiConfigAccessProtocolGuid,
                                                          const_cast<efi::HiiConfigAccessProtocol*>(&kConfigAccess)));
  return efi::status::kSuccess;
}
