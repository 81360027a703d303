#include "platform/uefi/protocols/post_key_service.h"
#include "core/hooks/hook_table.h"
#include "core/passwords/drive_security.h"
#include "core/platform/platform_hooks.h"
#include "core/platform/platform_state.h"
#include "core/post/key_poll.h"
#include "core/post/post_flow.h"
#include "core/post/post_screen.h"

namespace vorn::engine {
namespace {

efi::Status EFIAPI KeyPoll(uint8_t* enterSetup, uint32_t* bootFlow) {
  HookDispatchWithArgs(HookId::HOOK_POST_KEY_POLL, PostKeyPollHook, 0, 0);
  const PostFlowState& flow = EnginePostFlow();
  if (enterSetup != nullptr) *enterSetup = flow.enterSetupRequested ? 1 : 0;
  if (bootFlow != nullptr) *bootFlow = flow.bootFlowCode;
  return flow.enterSetupRequested || flow.bootFlowCode != boot_flow::kNone ? status::kSuccess : status::kNotReady;
}

efi::Status EFIAPI KeyPollStop() {
  PostKeyPollStop();
  return status::kSuccess;
}

efi::Status EFIAPI DrivesFreeze() {
  HddSecFreezeAll();
  return status::kSuccess;
}

efi::PostKeyServiceProtocol kPostKeyService = {KeyPoll, KeyPollStop, DrivesFreeze};

}  // namespace

void PostKeyServiceInstall() {
  PlatformHookState& state = EnginePlatformState();
  if (state.postKeyServiceHandle == nullptr) {
    efi::Handle handle = nullptr;
    if (!efi::IsError(fw::Boot().InstallProtocolInterface(&handle, &efi::kPostKeyServiceProtocolGuid,
                                                          efi::InterfaceType::Native, &kPostKeyService)))
      state.postKeyServiceHandle = handle;
  }
  auto policy = fw::LocateProtocol<efi::PlatformPasswordPolicy>(efi::kPlatformPasswordPolicyGuid);
  state.passwordPolicy = policy ? *policy : nullptr;
}

void PostKeyServiceUninstall() {
  PlatformHookState& state = EnginePlatformState();
  if (state.postKeyServiceHandle == nullptr) return;
  fw::Boot().UninstallProtocolInterface(state.postKeyServiceHandle, &efi::kPostKeyServiceProtocolGuid,
                                        &kPostKeyService);
  state.postKeyServiceHandle = nullptr;
}

}  // namespace vorn::engine
