#include "netupdate/screens/update_check.h"

#include <algorithm>
#include <cstring>

#include "core/variables/platform_setup_variable.h"
#include "features/dialogs/confirm_box.h"
#include "netupdate/client/client_settings.h"
#include "platform/services/variables.h"
#include "platform/uefi/setup_variables.h"
#include "resources/string_tokens.h"

namespace vorn::net {
namespace {

constexpr const efi::Guid& kFtmActiveGuid = efi::kSetupRecordsVariableGuid;
constexpr efi::Char16 kFtmActiveName[] = u"FTMActiveFlag";
constexpr uint8_t kFtmServerA = 1;

constexpr std::string_view kIndexFolderRoot = "/pub/VORN/mb/idx";
constexpr std::string_view kServerAFolder = "/AM4/private/";
constexpr std::string_view kServerBFolder = "/Z2/";
constexpr std::string_view kIndexSuffix = ".idx";

// The network stack's switch, and the bytes of "Setup" that go with it.
constexpr const efi::Char16* kNetworkStackName = efi::kNetworkStackVariableName;
constexpr const efi::Guid& kNetworkStackGuid = efi::kNetworkStackVariableGuid;
constexpr size_t kNetworkStackSize = efi::kNetworkStackVariableSize;
constexpr uint8_t kNetworkStackOn = 1;
constexpr const efi::Char16* kSetupName = efi::kSetupVariableName;
constexpr size_t kNetworkPolicyRom = 1;  // the policy byte at 428
constexpr uint8_t kNetworkPolicyOn = 6;

constexpr const efi::Char16* kEnterUpdateName = efi::kUpdateRequestVariableName;
constexpr const efi::Guid& kEnterUpdateGuid = efi::kUpdateRequestVariableGuid;
constexpr uint8_t kEnterUpdateRequested = efi::kUpdateRequested;

bool PrintableAscii(char16_t c) { return c >= u' ' && c < 0x7F; }

// A variable of exactly `size` bytes, or nothing: a value that was not read whole is never written back.
std::optional<fw::VariableData> ReadWhole(const efi::Char16* name, const efi::Guid& guid, size_t size) {
  auto read = fw::VariableReadAlloc(name, guid);
  if (!read || read->size != size) return std::nullopt;
  return std::move(*read);
}

bool AskToEnable() {
  uint8_t answer = uint8_t(pages::DialogAnswer::Cancel);
  features::GuiMessageBoxTokens(strings::kNetUpdateEnableTitle, strings::kNetUpdateEnableQuestion,
                                uint8_t(features::MessageBoxType::YesNo), &answer);
  return answer == uint8_t(pages::DialogAnswer::Ok);
}

}  // namespace

bool EnableNetworkStackAsked() { return EnableNetworkStack(AskToEnable); }

UpdateServer SelectedUpdateServer() {
  auto flag = fw::VariableReadAlloc(kFtmActiveName, kFtmActiveGuid);
  if (!flag || flag->size == 0 || flag->bytes()[0] == kFtmServerA) return UpdateServer::A;
  return UpdateServer::B;
}

std::string_view UpdateServerHost(UpdateServer server) {
  return server == UpdateServer::A ? kUpdateServerA : kUpdateServerB;
}

std::string UpdateIndexPath(UpdateServer server) {
  std::string path(kIndexFolderRoot);
  path += server == UpdateServer::A ? kServerAFolder : kServerBFolder;
  path += kIndexBoardModel;
  path += kIndexSuffix;
  return path;
}

std::optional<std::string> OfferedServerPath(const IndexEntry& newest) {
  if (newest.version <= kRunningFirmwareVersion || newest.romPath.empty() || newest.name.empty()) return std::nullopt;
  const std::u16string whole = newest.romPath + u"/" + newest.name;
  if (whole.size() > kServerPathLimit || !std::all_of(whole.begin(), whole.end(), PrintableAscii)) return std::nullopt;
  std::string path;
  for (char16_t c : whole) path.push_back(c == u'\\' ? '/' : char(c));
  return path;
}

StopMessage StopMessageOf(UpdateStop stop) {
  switch (stop) {
    case UpdateStop::NoLink: return {strings::kConnectionFailed, strings::kCheckNetworkConnection, false};
    case UpdateStop::LinkFailed: return {strings::kConnectionFailed, strings::kCheckNetworkConnection, true};
    case UpdateStop::IndexMissing:
    case UpdateStop::DownloadFailed: return {strings::kFileNotFound, strings::kServerConnectionFailed, true};
    case UpdateStop::UpToDate: return {strings::kUpToDateTitle, strings::kUpToDateText, false};
  }
  return {strings::kConnectionFailed, strings::kCheckNetworkConnection, true};
}

bool EnableNetworkStack(EnableQuestion ask) {
  auto stack = ReadWhole(kNetworkStackName, kNetworkStackGuid, kNetworkStackSize);
  auto setup = ReadWhole(kSetupName, engine::kPlatformSetupVariableGuid, sizeof(engine::PlatformSetupVariable));
  engine::PlatformSetupVariable values{};
  if (setup) std::memcpy(&values, setup->data.get(), sizeof values);
  const bool stackOn = stack && stack->bytes()[0] == kNetworkStackOn;
  if (stackOn && setup &&
      (values.optionRomPolicies[kNetworkPolicyRom] == kNetworkPolicyOn ||
       values.csmPolicy != engine::csm_policy::kEnabled))
    return true;
  if (!ask()) return false;
  // Only what was read whole is written back.
  if (!stack || !setup) return false;
  stack->data.get()[0] = kNetworkStackOn;
  values.optionRomPolicies[kNetworkPolicyRom] = kNetworkPolicyOn;
  if (!fw::VariableWrite(kNetworkStackName, kNetworkStackGuid, stack->attributes, stack->bytes())) return false;
  if (!fw::VariableWrite(kSetupName, engine::kPlatformSetupVariableGuid, setup->attributes,
                         Bytes(reinterpret_cast<const uint8_t*>(&values), sizeof values)))
    return false;
  const uint8_t request = kEnterUpdateRequested;
  namespace attribute = efi::variable_attribute;
  if (!fw::VariableWrite(kEnterUpdateName, kEnterUpdateGuid, attribute::kNonVolatile | attribute::kBootServiceAccess,
                         Bytes(&request, 1)))
    return false;
  fw::Runtime().ResetSystem(efi::ResetType::Cold, status::kSuccess, 0, nullptr);
  return false;
}

}  // namespace vorn::net
