#include "tests/firmware/protocol_database.h"

#include <algorithm>
#include <cstring>

#include "platform/uefi/protocols/device_path.h"
#include "tests/firmware/device_paths.h"
#include "tests/firmware/event_queue.h"
#include "tests/firmware/pool_allocator.h"

namespace vorn::testfw {
namespace {

namespace open = efi::open_protocol;
using efi::status::kAccessDenied;
using efi::status::kAlreadyStarted;
using efi::status::kBufferTooSmall;
using efi::status::kInvalidParameter;
using efi::status::kNotFound;
using efi::status::kOutOfResources;
using efi::status::kSuccess;
using efi::status::kUnsupported;

bool OpensExclusively(uint32_t attributes) { return (attributes & open::kExclusive) != 0; }
bool OpensByDriver(uint32_t attributes) { return (attributes & open::kByDriver) != 0; }

}  // namespace

struct ProtocolDatabase::Interface {
  efi::Guid guid;
  void* pointer;
  std::vector<efi::OpenProtocolInformationEntry> opens;
};

struct ProtocolDatabase::HandleRecord {
  std::vector<std::unique_ptr<Interface>> interfaces;
  bool removed = false;
};

struct ProtocolDatabase::Registration {
  efi::Guid protocol;
  efi::Event event;
  std::deque<HandleRecord*> fresh;  // installed since the last look, oldest first
  bool forgotten = false;
};

ProtocolDatabase::ProtocolDatabase(EventQueue& events, PoolAllocator& pool) : events_(events), pool_(pool) {}
ProtocolDatabase::~ProtocolDatabase() = default;

// ---- Lookups --------------------------------------------------------------------------------------

ProtocolDatabase::HandleRecord* ProtocolDatabase::FindHandle(efi::Handle handle) const {
  const auto found = handles_.find(handle);
  return found == handles_.end() ? nullptr : found->second.get();
}

ProtocolDatabase::Interface* ProtocolDatabase::FindInterface(HandleRecord& record, const efi::Guid& protocol) const {
  for (auto& interface : record.interfaces)
    if (interface->guid == protocol) return interface.get();
  return nullptr;
}

bool ProtocolDatabase::IsHandle(efi::Handle handle) const { return FindHandle(handle) != nullptr; }

void* ProtocolDatabase::Find(efi::Handle handle, const efi::Guid& protocol) const {
  HandleRecord* record = FindHandle(handle);
  if (record == nullptr) return nullptr;
  Interface* interface = FindInterface(*record, protocol);
  return interface == nullptr ? nullptr : interface->pointer;
}

std::vector<efi::Handle> ProtocolDatabase::HandlesWith(const efi::Guid& protocol) const {
  std::vector<efi::Handle> found;
  for (efi::Handle handle : order_)
    if (FindInterface(*FindHandle(handle), protocol) != nullptr) found.push_back(handle);
  return found;
}

bool ProtocolDatabase::HasDevicePath(const efi::DevicePathProtocol* path) const {
  const size_t size = PathSize(path);
  for (efi::Handle handle : HandlesWith(efi::kDevicePathProtocolGuid)) {
    const auto* other = static_cast<const efi::DevicePathProtocol*>(Find(handle, efi::kDevicePathProtocolGuid));
    if (other != nullptr && size != 0 && PathSize(other) == size && std::memcmp(other, path, size) == 0) return true;
  }
  return false;
}

// ---- Install and uninstall ------------------------------------------------------------------------

void ProtocolDatabase::Notify(const efi::Guid& protocol, HandleRecord& record) {
  std::vector<efi::Event> toSignal;
  for (auto& registration : registrations_) {
    if (registration->forgotten || !(registration->protocol == protocol)) continue;
    registration->fresh.push_back(&record);
    toSignal.push_back(registration->event);
  }
  // Signalling runs notifications, which may register or install more; the list is settled first.
  for (efi::Event event : toSignal) events_.Signal(event);
}

efi::Status ProtocolDatabase::Install(efi::Handle* handle, const efi::Guid* protocol, void* interface) {
  if (handle == nullptr || protocol == nullptr) return kInvalidParameter;
  HandleRecord* record = nullptr;
  if (*handle != nullptr) {
    record = FindHandle(*handle);
    if (record == nullptr) return kInvalidParameter;
    if (FindInterface(*record, *protocol) != nullptr) return kInvalidParameter;
  } else {
    auto fresh = std::make_unique<HandleRecord>();
    record = fresh.get();
    handles_[record] = std::move(fresh);
    order_.push_back(record);
  }
  record->interfaces.push_back(std::make_unique<Interface>(Interface{*protocol, interface, {}}));
  *handle = record;
  Notify(*protocol, *record);
  return kSuccess;
}

efi::Status ProtocolDatabase::Reinstall(efi::Handle handle, const efi::Guid* protocol, void* oldInterface,
                                        void* newInterface) {
  HandleRecord* record = FindHandle(handle);
  if (record == nullptr || protocol == nullptr) return kInvalidParameter;
  Interface* interface = FindInterface(*record, *protocol);
  if (interface == nullptr || interface->pointer != oldInterface) return kNotFound;
  for (const auto& entry : interface->opens)
    if (OpensByDriver(entry.attributes) || OpensExclusively(entry.attributes)) return kAccessDenied;
  interface->pointer = newInterface;
  Notify(*protocol, *record);
  return kSuccess;
}

void ProtocolDatabase::RemoveHandleIfEmpty(HandleRecord& record) {
  if (!record.interfaces.empty()) return;
  record.removed = true;
  order_.erase(std::remove(order_.begin(), order_.end(), efi::Handle(&record)), order_.end());
  const auto found = handles_.find(&record);
  removedHandles_.push_back(std::move(found->second));
  handles_.erase(found);
}

efi::Status ProtocolDatabase::Uninstall(efi::Handle handle, const efi::Guid* protocol, void* interface) {
  HandleRecord* record = FindHandle(handle);
  if (record == nullptr || protocol == nullptr) return kInvalidParameter;
  auto& interfaces = record->interfaces;
  const auto found = std::find_if(interfaces.begin(), interfaces.end(), [&](const auto& entry) {
    return entry->guid == *protocol && entry->pointer == interface;
  });
  if (found == interfaces.end()) return kNotFound;
  for (const auto& entry : (*found)->opens)
    if (OpensByDriver(entry.attributes) || OpensExclusively(entry.attributes)) return kAccessDenied;
  removedInterfaces_.push_back(std::move(*found));
  interfaces.erase(found);
  RemoveHandleIfEmpty(*record);
  return kSuccess;
}

efi::Status ProtocolDatabase::InstallMultiple(efi::Handle* handle,
                                              const std::vector<std::pair<const efi::Guid*, void*>>& pairs) {
  if (handle == nullptr) return kInvalidParameter;
  for (const auto& [guid, interface] : pairs) {
    if (guid == nullptr) return kInvalidParameter;
    const auto* path = static_cast<const efi::DevicePathProtocol*>(interface);
    if (*guid == efi::kDevicePathProtocolGuid && path != nullptr && HasDevicePath(path)) return kAlreadyStarted;
  }
  // Notifications wait until every interface is on the handle, as the firmware holds them back.
  const bool deferNotify = events_.CurrentTpl() < efi::tpl::kNotify;
  const efi::Tpl previous = deferNotify ? events_.Raise(efi::tpl::kNotify) : events_.CurrentTpl();
  const efi::Handle original = *handle;
  efi::Status status = kSuccess;
  size_t installed = 0;
  for (; installed < pairs.size(); ++installed) {
    status = Install(handle, pairs[installed].first, pairs[installed].second);
    if (efi::IsError(status)) break;
  }
  if (efi::IsError(status)) {
    while (installed-- > 0) Uninstall(*handle, pairs[installed].first, pairs[installed].second);
    *handle = original;
  }
  if (deferNotify) events_.Restore(previous);
  return status;
}

efi::Status ProtocolDatabase::UninstallMultiple(efi::Handle handle,
                                                const std::vector<std::pair<const efi::Guid*, void*>>& pairs) {
  HandleRecord* record = FindHandle(handle);
  if (record == nullptr) return kInvalidParameter;
  // Checked whole before anything is removed, so that a failure leaves the handle as it was.
  for (const auto& [guid, interface] : pairs) {
    if (guid == nullptr) return kInvalidParameter;
    Interface* found = FindInterface(*record, *guid);
    if (found == nullptr || found->pointer != interface) return kInvalidParameter;
    for (const auto& entry : found->opens)
      if (OpensByDriver(entry.attributes) || OpensExclusively(entry.attributes)) return kInvalidParameter;
  }
  for (const auto& [guid, interface] : pairs) {
    if (!IsHandle(handle)) break;
    Uninstall(handle, guid, interface);
  }
  return kSuccess;
}

// ---- Searches -------------------------------------------------------------------------------------

efi::Status ProtocolDatabase::HandleProtocol(efi::Handle handle, const efi::Guid* protocol, void** interface) {
  if (interface == nullptr) return kInvalidParameter;
  *interface = nullptr;
  HandleRecord* record = FindHandle(handle);
  if (record == nullptr || protocol == nullptr) return kInvalidParameter;
  Interface* found = FindInterface(*record, *protocol);
  if (found == nullptr) return kUnsupported;
  *interface = found->pointer;
  return kSuccess;
}

efi::Status ProtocolDatabase::RegisterNotify(const efi::Guid* protocol, efi::Event event, void** registration) {
  if (protocol == nullptr || registration == nullptr || !events_.IsEvent(event)) return kInvalidParameter;
  registrations_.push_back(std::make_unique<Registration>(Registration{*protocol, event, {}, false}));
  *registration = registrations_.back().get();
  return kSuccess;
}

void ProtocolDatabase::ForgetEvent(efi::Event event) {
  for (auto& registration : registrations_)
    if (registration->event == event) registration->forgotten = true;
}

std::vector<efi::Handle> ProtocolDatabase::Search(efi::LocateSearchType type, const efi::Guid* protocol,
                                                  void* searchKey, bool& valid) {
  valid = true;
  switch (type) {
    case efi::LocateSearchType::AllHandles: return order_;
    case efi::LocateSearchType::ByProtocol:
      if (protocol == nullptr) break;
      return HandlesWith(*protocol);
    case efi::LocateSearchType::ByRegisterNotify: {
      const auto found = std::find_if(registrations_.begin(), registrations_.end(),
                                      [&](const auto& entry) { return entry.get() == searchKey; });
      if (found == registrations_.end()) break;
      Registration& registration = **found;
      while (!registration.fresh.empty()) {
        HandleRecord* next = registration.fresh.front();
        if (!next->removed && FindInterface(*next, registration.protocol) != nullptr) return {next};
        registration.fresh.pop_front();
      }
      return {};
    }
  }
  valid = false;
  return {};
}

efi::Status ProtocolDatabase::LocateHandle(efi::LocateSearchType type, const efi::Guid* protocol, void* searchKey,
                                           uintptr_t* bufferSize, efi::Handle* buffer) {
  if (bufferSize == nullptr) return kInvalidParameter;
  bool valid = false;
  const auto found = Search(type, protocol, searchKey, valid);
  if (!valid) return kInvalidParameter;
  if (found.empty()) return kNotFound;
  const size_t needed = found.size() * sizeof(efi::Handle);
  if (*bufferSize < needed) {
    *bufferSize = needed;
    return kBufferTooSmall;
  }
  if (buffer == nullptr) return kInvalidParameter;
  std::copy(found.begin(), found.end(), buffer);
  *bufferSize = needed;
  // A notify search hands each new handle out once.
  if (type == efi::LocateSearchType::ByRegisterNotify) static_cast<Registration*>(searchKey)->fresh.pop_front();
  return kSuccess;
}

efi::Status ProtocolDatabase::LocateHandleBuffer(efi::LocateSearchType type, const efi::Guid* protocol, void* searchKey,
                                                 uintptr_t* count, efi::Handle** buffer) {
  if (count == nullptr || buffer == nullptr) return kInvalidParameter;
  *count = 0;
  *buffer = nullptr;
  bool valid = false;
  const auto found = Search(type, protocol, searchKey, valid);
  if (!valid) return kInvalidParameter;
  if (found.empty()) return kNotFound;
  void* block = nullptr;
  if (efi::IsError(pool_.Allocate(efi::MemoryType::BootServicesData, found.size() * sizeof(efi::Handle), &block)))
    return kOutOfResources;
  std::copy(found.begin(), found.end(), static_cast<efi::Handle*>(block));
  if (type == efi::LocateSearchType::ByRegisterNotify) static_cast<Registration*>(searchKey)->fresh.pop_front();
  *buffer = static_cast<efi::Handle*>(block);
  *count = found.size();
  return kSuccess;
}

efi::Status ProtocolDatabase::LocateProtocol(const efi::Guid* protocol, void* registration, void** interface) {
  if (protocol == nullptr || interface == nullptr) return kInvalidParameter;
  *interface = nullptr;
  if (registration != nullptr) {
    bool valid = false;
    const auto next = Search(efi::LocateSearchType::ByRegisterNotify, nullptr, registration, valid);
    if (!valid) return kInvalidParameter;
    if (next.empty()) return kNotFound;
    static_cast<Registration*>(registration)->fresh.pop_front();
    *interface = Find(next.front(), *protocol);
    return kSuccess;
  }
  for (efi::Handle handle : order_) {
    if (Interface* found = FindInterface(*FindHandle(handle), *protocol)) {
      *interface = found->pointer;
      return kSuccess;
    }
  }
  return kNotFound;
}

efi::Status ProtocolDatabase::LocateDevicePath(const efi::Guid* protocol, efi::DevicePathProtocol** devicePath,
                                               efi::Handle* device) {
  if (protocol == nullptr || devicePath == nullptr || *devicePath == nullptr || device == nullptr)
    return kInvalidParameter;
  const auto* wanted = *devicePath;
  const size_t wantedSize = InstanceSize(wanted);
  efi::Handle best = nullptr;
  size_t bestSize = 0;
  for (efi::Handle handle : HandlesWith(*protocol)) {
    const auto* path = static_cast<const efi::DevicePathProtocol*>(Find(handle, efi::kDevicePathProtocolGuid));
    if (path == nullptr) continue;
    const size_t size = InstanceSize(path);
    if (size > wantedSize || (best != nullptr && size <= bestSize)) continue;
    if (size == 0 && !IsEndNode(path)) continue;  // malformed
    // A prefix counts only when it ends on one of the wanted path's node boundaries.
    size_t boundary = 0;
    for (const auto* node = wanted; boundary < size && !IsEndNode(node); node = NextNode(node))
      boundary += NodeLength(node);
    if (boundary != size || std::memcmp(path, wanted, size) != 0) continue;
    best = handle;
    bestSize = size;
  }
  if (best == nullptr) return kNotFound;
  *device = best;
  *devicePath = reinterpret_cast<efi::DevicePathProtocol*>(reinterpret_cast<uint8_t*>(*devicePath) + bestSize);
  return kSuccess;
}

// ---- Open records ---------------------------------------------------------------------------------

efi::Status ProtocolDatabase::Open(efi::Handle handle, const efi::Guid* protocol, void** interface, efi::Handle agent,
                                   efi::Handle controller, uint32_t attributes) {
  if (protocol == nullptr) return kInvalidParameter;
  if (attributes != open::kTestProtocol) {
    if (interface == nullptr) return kInvalidParameter;
    *interface = nullptr;
  }
  HandleRecord* record = FindHandle(handle);
  if (record == nullptr) return kInvalidParameter;
  switch (attributes) {
    case open::kByHandleProtocol:
    case open::kGetProtocol:
    case open::kTestProtocol: break;
    case open::kByChildController:
      if (!IsHandle(agent) || !IsHandle(controller) || controller == handle) return kInvalidParameter;
      break;
    case open::kByDriver:
    case open::kByDriver | open::kExclusive:
      if (!IsHandle(agent) || !IsHandle(controller)) return kInvalidParameter;
      break;
    case open::kExclusive:
      if (!IsHandle(agent)) return kInvalidParameter;
      break;
    default: return kInvalidParameter;
  }
  Interface* found = FindInterface(*record, *protocol);
  if (found == nullptr) return kUnsupported;
  if (OpensByDriver(attributes) || OpensExclusively(attributes)) {
    for (const auto& entry : found->opens) {
      const bool sameAgent = entry.agentHandle == agent;
      if (OpensExclusively(entry.attributes))
        return sameAgent && entry.attributes == attributes ? kAlreadyStarted : kAccessDenied;
      if (OpensByDriver(entry.attributes)) {
        if (sameAgent && entry.attributes == attributes) {
          if (interface != nullptr) *interface = found->pointer;
          return kAlreadyStarted;
        }
        // Real firmware would try to stop the other driver first; here nothing is disconnected.
        return kAccessDenied;
      }
    }
  }
  if (attributes == open::kTestProtocol) return kSuccess;
  *interface = found->pointer;
  for (auto& entry : found->opens) {
    if (entry.agentHandle == agent && entry.controllerHandle == controller && entry.attributes == attributes) {
      ++entry.openCount;
      return kSuccess;
    }
  }
  found->opens.push_back(efi::OpenProtocolInformationEntry{agent, controller, attributes, 1});
  return kSuccess;
}

efi::Status ProtocolDatabase::CloseOpen(efi::Handle handle, const efi::Guid* protocol, efi::Handle agent,
                                        efi::Handle controller) {
  HandleRecord* record = FindHandle(handle);
  if (record == nullptr || protocol == nullptr || !IsHandle(agent)) return kInvalidParameter;
  if (controller != nullptr && !IsHandle(controller)) return kInvalidParameter;
  Interface* found = FindInterface(*record, *protocol);
  if (found == nullptr) return kNotFound;
  auto& opens = found->opens;
  const auto kept = std::remove_if(opens.begin(), opens.end(), [&](const auto& entry) {
    return entry.agentHandle == agent && entry.controllerHandle == controller;
  });
  if (kept == opens.end()) return kNotFound;
  opens.erase(kept, opens.end());
  return kSuccess;
}

efi::Status ProtocolDatabase::OpenInformation(efi::Handle handle, const efi::Guid* protocol,
                                              efi::OpenProtocolInformationEntry** entries, uintptr_t* count) {
  if (entries == nullptr || count == nullptr) return kInvalidParameter;
  HandleRecord* record = FindHandle(handle);
  if (record == nullptr || protocol == nullptr) return kNotFound;
  Interface* found = FindInterface(*record, *protocol);
  if (found == nullptr) return kNotFound;
  void* block = nullptr;
  const size_t size = found->opens.size() * sizeof(efi::OpenProtocolInformationEntry);
  if (efi::IsError(pool_.Allocate(efi::MemoryType::BootServicesData, size, &block))) return kOutOfResources;
  std::copy(found->opens.begin(), found->opens.end(), static_cast<efi::OpenProtocolInformationEntry*>(block));
  *entries = static_cast<efi::OpenProtocolInformationEntry*>(block);
  *count = found->opens.size();
  return kSuccess;
}

efi::Status ProtocolDatabase::ProtocolsPerHandle(efi::Handle handle, efi::Guid*** protocols, uintptr_t* count) {
  if (protocols == nullptr || count == nullptr) return kInvalidParameter;
  HandleRecord* record = FindHandle(handle);
  if (record == nullptr) return kInvalidParameter;
  void* block = nullptr;
  const size_t size = record->interfaces.size() * sizeof(efi::Guid*);
  if (efi::IsError(pool_.Allocate(efi::MemoryType::BootServicesData, size, &block))) return kOutOfResources;
  auto** list = static_cast<efi::Guid**>(block);
  for (size_t i = 0; i < record->interfaces.size(); ++i) list[i] = &record->interfaces[i]->guid;
  *protocols = list;
  *count = record->interfaces.size();
  return kSuccess;
}

}  // namespace vorn::testfw
