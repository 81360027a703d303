/*
 * Offers other drivers a table of functions over the engine's variable cache, string packages and
 * dialogs, published as a protocol on the driver's image handle. Variables are reached in
 * different ways: GetVariableTables and FindVariable expose the live working cache, ReadVariable
 * hands back a pool copy, and WriteVariable goes through the engine by index. What has to last
 * between calls sits in one ServicesState. SetupServicesInstall lends the pages a pointer into
 * that state before it signals that the table is ready, and SetupServicesRelease withdraws the
 * pointer and drops the variable list.
 */
#include "features/board/setup_services.h"

#include <cstring>
#include <string>

#include "core/hii/hii_protocols.h"
#include "core/hii/languages.h"
#include "core/post/post_services.h"
#include "core/save/load_defaults.h"
#include "core/util/events.h"
#include "core/variables/var_cache_state.h"
#include "core/variables/var_storage.h"
#include "features/dialogs/confirm_box.h"
#include "features/dialogs/text_entry.h"
#include "features/usb/oc_profile_page.h"
#include "forms/records/form_tables.h"
#include "pages/widgets/controls/control_services.h"
#include "platform/services/firmware.h"
#include "resources/string_tokens.h"

namespace vorn::features {
namespace {

// Returned in place of an answer when no box could be shown, because the one-byte result has no
// room for a status.
constexpr uint8_t kMessageBoxFailed = 255;

// Other drivers read the working cache as {data pointer, size} pairs.
static_assert(sizeof(engine::VarCacheEntry) == 2 * sizeof(void*));

struct ServicesState {
  // The variable list in its outside form: u32 count, u32 offsets, then the records.
  fw::PoolPtr<uint8_t> variableList;
  // All ones means that no list has been built; zero would not do, since an empty list is a valid
  // one.
  uint32_t listedCount = ~0u;
  efi::OcProfileCallback profileCodec = nullptr;
  // Read by GetInputState and lent by address to the pages, so it must stay at one place while
  // they hold the pointer.
  uint32_t inputState = 0;
};

ServicesState& State() {
  static ServicesState& state = *new ServicesState;  // lives as long as the driver
  return state;
}

// Rebuilt only when the number of variables changed, so that callers keep one pointer.
const void* VariableListBlock() {
  ServicesState& state = State();
  const engine::FormsView& forms = engine::Forms();
  const uint32_t count = forms.VariableCount();
  if (state.variableList != nullptr && state.listedCount == count) return state.variableList.get();
  // One word for the count and one for each offset, rounded up to 8 so that the records start
  // aligned: 3 variables need 16 bytes and stay at 16, 4 need 20 and get 24.
  const size_t head = (sizeof(uint32_t) * (1 + size_t(count)) + 7) & ~size_t{7};
  const size_t bytes = head + size_t(count) * sizeof(engine::VariableRecord);
  auto block = fw::PoolNew<uint8_t>(bytes);
  // On a failed allocation the earlier block, if there is one, is still handed out. The recorded
  // count is left alone too, so the next call tries again.
  if (!block) return state.variableList.get();
  uint8_t* out = block->get();
  std::memcpy(out, &count, sizeof count);
  for (uint32_t i = 0; i < count; ++i) {
    // Offsets are counted from the start of the block, so with 3 variables the first record is at
    // 16 and the second at 16 plus one record size.
    const uint32_t offset = uint32_t(head + i * sizeof(engine::VariableRecord));
    std::memcpy(out + sizeof(uint32_t) * (1 + i), &offset, sizeof offset);
    // An index without a record still keeps its offset and its slot, so that positions in the list
    // go on matching the variable indexes.
    if (const engine::VariableRecord* record = forms.Variable(i)) std::memcpy(out + offset, record, sizeof *record);
  }
  // From here on the new block is the list. A pointer fetched before the count changed no longer
  // refers to it and has to be fetched again.
  state.variableList = std::move(*block);
  state.listedCount = count;
  return state.variableList.get();
}

efi::Status EFIAPI GetVariableTables(efi::SetupVariableTables* tables) {
  if (tables == nullptr) return status::kInvalidParameter;
  // These are the live entries and not a copy; callers step through them as pairs, which is the
  // layout the static_assert above holds in place.
  tables->workingCache = engine::EngineVariables().working.begin();
  tables->variableList = VariableListBlock();
  return status::kSuccess;
}

efi::Status EFIAPI WriteVariable(uint32_t index, const void* data, uintptr_t size) {
  if (data == nullptr) return status::kInvalidParameter;
  const auto written = engine::VarWriteByIndex(index, Bytes(static_cast<const uint8_t*>(data), size));
  return written ? status::kSuccess : written.status();
}

void* EFIAPI ReadVariable(uint32_t index, uintptr_t* size) {
  // Cleared before anything can fail, so that a null result comes with a size of zero.
  if (size != nullptr) *size = 0;
  auto value = engine::VarReadByIndex(index);
  if (!value || !value->HasData()) return nullptr;
  auto copy = fw::PoolNew<uint8_t>(value->Size(), false);
  if (!copy) return nullptr;
  std::memcpy(copy->get(), value->Data(), value->Size());
  if (size != nullptr) *size = value->Size();
  // Gives up ownership: the pool copy now belongs to the caller, and later changes to the cache do
  // not reach it.
  return copy->release();
}

// A string of the record's package, or of this driver's own when the handle says so.
std::optional<std::u16string> PackageString(efi::HiiHandle handle, efi::StringId token) {
  // All ones (or none) names this driver's own package, which the HII database knows by its handle.
  if (handle == nullptr || handle == engine::EnginePackage()) handle = engine::EngineHiiHandle();
  uintptr_t size = 0;
  // With no buffer this call only measures. Buffer-too-small is the one good outcome; any other
  // status, success included, counts as having no string.
  if (engine::HiiGetStringBest(handle, token, size, nullptr) != status::kBufferTooSmall) return std::nullopt;
  std::u16string text(size / sizeof(char16_t), u'\0');
  if (efi::IsError(engine::HiiGetStringBest(handle, token, size, reinterpret_cast<efi::Char16*>(text.data()))))
    return std::nullopt;
  // Cuts at the first null, which the byte size may include: 6 bytes for "OK" make three
  // characters, and this leaves two.
  text.resize(std::u16string_view(text.c_str()).size());
  return text;
}

uint8_t EFIAPI PostMessageBox(const efi::MessageBoxRecord* box, uint8_t type) {
  if (box == nullptr) return kMessageBoxFailed;
  const auto title = PackageString(box->handle, box->titleToken);
  const auto text = PackageString(box->handle, box->textToken);
  const efi::PostServicesProtocol& post = engine::EnginePostServices().table;
  if (post.PostShowMessageBox == nullptr) return kMessageBoxFailed;
  uint8_t answer = 0;
  // A string that cannot be read shows as empty instead of stopping the box. The named copies keep
  // the characters alive while the call below uses their pointers.
  const std::u16string shownTitle = title.value_or(u"");
  const std::u16string shownText = text.value_or(u"");
  const efi::Status shown =
      post.PostShowMessageBox(reinterpret_cast<const efi::Char16*>(shownTitle.c_str()),
                              reinterpret_cast<const efi::Char16*>(shownText.c_str()), type, &answer);
  return efi::IsError(shown) ? kMessageBoxFailed : answer;
}

// The caller receives a pointer into the working cache, so writing through it changes the value in
// place without passing through WriteVariable. On failure neither output is touched.
efi::Status EFIAPI FindVariable(const efi::Char16* name, const efi::Guid* guid, void** data, uintptr_t* size) {
  if (name == nullptr || guid == nullptr || data == nullptr || size == nullptr) return status::kInvalidParameter;
  auto found = SetupFindVariable(std::u16string_view(reinterpret_cast<const char16_t*>(name)), *guid);
  if (!found) return status::kNotFound;
  *data = found->data();
  *size = found->size();
  return status::kSuccess;
}

uint64_t EFIAPI GetInputState() { return State().inputState; }

efi::Status EFIAPI Reserved() { return status::kSuccess; }

efi::Status EFIAPI InputTextDialog(efi::HiiHandle handle, efi::StringId title, efi::StringId prompt,
                                   efi::Char16* buffer, uintptr_t maximumLength) {
  if (buffer == nullptr) return status::kSuccess;
  auto* chars = reinterpret_cast<char16_t*>(buffer);
  // The buffer is input as well as output: its present text, which must end in a null, is what the
  // dialog starts with.
  std::u16string text(chars, std::u16string_view(chars).size());
  // The limit leaves out the terminator, so the caller's buffer needs room for one character more:
  // a limit of 8 allows eight characters and puts the null at index 8.
  if (text.size() > maximumLength) text.resize(maximumLength);
  // With no package the dialog shows its own "Edit Box" texts; the tokens given are not used.
  TextEntryDialogShow(handle, title, prompt, text, maximumLength);
  std::memcpy(chars, text.data(), text.size() * sizeof(char16_t));
  chars[text.size()] = u'\0';
  return status::kSuccess;
}

// The profile page needs a USB drive to read from and write to; without one the caller is told.
efi::Status EFIAPI LaunchOcProfile(efi::OcProfileCallback callback) {
  // Stored before the page runs, so that SetupOcProfileCallback already answers with it during the
  // run.
  State().profileCodec = callback;
  return OcProfileRun(callback);
}

efi::Status EFIAPI LoadDefaults() {
  (void)engine::LoadDefaultValues(engine::EngineVariables().standard);
  return status::kSuccess;
}

}  // namespace

efi::SetupServicesProtocol& SetupServices() {
  // Static because the firmware keeps the interface pointer it is given, so the table must outlive
  // the installing call.
  static efi::SetupServicesProtocol table{
      .GetVariableTables = GetVariableTables,
      .WriteVariable = WriteVariable,
      .ReadVariable = ReadVariable,
      .PostMessageBox = PostMessageBox,
      .FindVariable = FindVariable,
      .GetInputState = GetInputState,
      .Reserved = Reserved,
      .InputTextDialog = InputTextDialog,
      .LaunchOcProfile = LaunchOcProfile,
      .LoadDefaults = LoadDefaults,
  };
  return table;
}

std::optional<MutableBytes> SetupFindVariable(std::u16string_view name, const efi::Guid& guid) {
  const engine::FormsView& forms = engine::Forms();
  for (uint32_t i = 0; i < forms.VariableCount(); ++i) {
    const engine::VariableRecord* record = forms.Variable(i);
    if (record == nullptr || record->guid != guid) continue;
    const size_t length = std::char_traits<char16_t>::length(record->name);
    if (std::u16string_view(record->name, std::min(length, std::size(record->name))) != name) continue;
    // The variable list and the working cache share their numbering, so the record's index also
    // finds its entry.
    engine::VarCacheEntry* entry = engine::EngineVariables().working.At(i);
    // The first record with this guid and name decides: when its entry has no data the search ends
    // here instead of going on to later records.
    if (entry == nullptr || !entry->HasData()) return std::nullopt;
    return entry->Span();
  }
  return std::nullopt;
}

void SetupServicesInstall() {
  // The firmware wants a pointer to a handle. As the handle is not null, the protocol is added to
  // the image's own handle and no new one is made.
  efi::Handle image = fw::ImageHandle();
  (void)fw::Boot().InstallProtocolInterface(&image, &efi::kSetupServicesProtocolGuid, efi::InterfaceType::Native,
                                            &SetupServices());
  pages::Services().inputState = &State().inputState;
  // Signalled last, so that a driver woken by it finds the protocol installed.
  engine::SignalProtocolGuid(efi::kSetupServicesReadyGuid);
}

efi::OcProfileCallback SetupOcProfileCallback() { return State().profileCodec; }

void SetupServicesRelease() {
  ServicesState& state = State();
  state.variableList.reset();
  state.listedCount = ~0u;
  state.inputState = 0;
  // The pointer is withdrawn only while it is still this one; a pointer someone else has put there
  // stays.
  if (pages::Services().inputState == &state.inputState) pages::Services().inputState = nullptr;
}

}  // namespace vorn::features
