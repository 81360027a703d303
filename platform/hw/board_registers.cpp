#include "platform/hw/board_registers.h"

#include <optional>

#include "platform/services/firmware.h"

namespace vorn::hw {

uint8_t BoardRegisterForwarding::MmioRead8(uint64_t address) {
  uint32_t value = 0;
  if (board_.Read(&board_, address, efi::RegisterWidth::Byte, &value) == efi::status::kSuccess) return uint8_t(value);
  return rest_.MmioRead8(address);
}

uint32_t BoardRegisterForwarding::MmioRead32(uint64_t address) {
  uint32_t value = 0;
  if (board_.Read(&board_, address, efi::RegisterWidth::Dword, &value) == efi::status::kSuccess) return value;
  return rest_.MmioRead32(address);
}

void BoardRegisterForwarding::MmioWrite8(uint64_t address, uint8_t value) {
  if (board_.Write(&board_, address, efi::RegisterWidth::Byte, value) == efi::status::kSuccess) return;
  rest_.MmioWrite8(address, value);
}

void BoardRegisterForwarding::MmioWrite32(uint64_t address, uint32_t value) {
  if (board_.Write(&board_, address, efi::RegisterWidth::Dword, value) == efi::status::kSuccess) return;
  rest_.MmioWrite32(address, value);
}

namespace {

struct Forwarding {
  std::optional<BoardRegisterForwarding> forwarder;
  Hardware* previous = nullptr;
};

Forwarding& State() {
  static Forwarding state;
  return state;
}

}  // namespace

bool ForwardToBoardRegisters() {
  Forwarding& state = State();
  if (state.forwarder) return true;
  auto board = fw::LocateProtocol<efi::BoardRegistersProtocol>(efi::kBoardRegistersProtocolGuid);
  if (!board) return false;
  state.forwarder.emplace(**board, Current());
  state.previous = Install(&*state.forwarder);
  return true;
}

void StopForwardingToBoardRegisters() {
  Forwarding& state = State();
  if (!state.forwarder) return;
  // Whoever installed hardware over the forwarding since then keeps it.
  if (&Current() == &*state.forwarder) Install(state.previous);
  state.forwarder.reset();
  state.previous = nullptr;
}

}  // namespace vorn::hw
