// Handles and the protocol interfaces on them, as the boot services keep them: install, reinstall
// and uninstall with their notifications, the searches, device-path matching, and the open records
// that drivers take with OpenProtocol and give back with CloseProtocol.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/uefi/system_table.h"

namespace vorn::testfw {

class EventQueue;
class PoolAllocator;

class ProtocolDatabase {
 public:
  ProtocolDatabase(EventQueue& events, PoolAllocator& pool);
  ~ProtocolDatabase();
  ProtocolDatabase(const ProtocolDatabase&) = delete;
  ProtocolDatabase& operator=(const ProtocolDatabase&) = delete;

  // ---- The services ----------------------------------------------------------------------------
  efi::Status Install(efi::Handle* handle, const efi::Guid* protocol, void* interface);
  efi::Status Reinstall(efi::Handle handle, const efi::Guid* protocol, void* oldInterface, void* newInterface);
  efi::Status Uninstall(efi::Handle handle, const efi::Guid* protocol, void* interface);
  // All or none: on a failure the pairs installed so far are taken back.
  efi::Status InstallMultiple(efi::Handle* handle, const std::vector<std::pair<const efi::Guid*, void*>>& pairs);
  efi::Status UninstallMultiple(efi::Handle handle, const std::vector<std::pair<const efi::Guid*, void*>>& pairs);
  efi::Status HandleProtocol(efi::Handle handle, const efi::Guid* protocol, void** interface);
  efi::Status RegisterNotify(const efi::Guid* protocol, efi::Event event, void** registration);
  efi::Status LocateHandle(efi::LocateSearchType type, const efi::Guid* protocol, void* searchKey,
                           uintptr_t* bufferSize, efi::Handle* buffer);
  efi::Status LocateHandleBuffer(efi::LocateSearchType type, const efi::Guid* protocol, void* searchKey,
                                 uintptr_t* count, efi::Handle** buffer);
  efi::Status LocateProtocol(const efi::Guid* protocol, void* registration, void** interface);
  efi::Status LocateDevicePath(const efi::Guid* protocol, efi::DevicePathProtocol** devicePath, efi::Handle* device);
  efi::Status Open(efi::Handle handle, const efi::Guid* protocol, void** interface, efi::Handle agent,
                   efi::Handle controller, uint32_t attributes);
  efi::Status CloseOpen(efi::Handle handle, const efi::Guid* protocol, efi::Handle agent, efi::Handle controller);
  efi::Status OpenInformation(efi::Handle handle, const efi::Guid* protocol,
                              efi::OpenProtocolInformationEntry** entries, uintptr_t* count);
  efi::Status ProtocolsPerHandle(efi::Handle handle, efi::Guid*** protocols, uintptr_t* count);

  // ---- For tests and the rest of the machine --------------------------------------------------
  bool IsHandle(efi::Handle handle) const;
  void* Find(efi::Handle handle, const efi::Guid& protocol) const;
  // Handles carrying the protocol, in the order they were made.
  std::vector<efi::Handle> HandlesWith(const efi::Guid& protocol) const;
  size_t HandleCount() const { return order_.size(); }
  // Forgets the notify registrations of an event being closed.
  void ForgetEvent(efi::Event event);

 private:
  struct Interface;
  struct HandleRecord;
  struct Registration;

  HandleRecord* FindHandle(efi::Handle handle) const;
  Interface* FindInterface(HandleRecord& record, const efi::Guid& protocol) const;
  void Notify(const efi::Guid& protocol, HandleRecord& record);
  void RemoveHandleIfEmpty(HandleRecord& record);
  std::vector<efi::Handle> Search(efi::LocateSearchType type, const efi::Guid* protocol, void* searchKey, bool& valid);
  bool HasDevicePath(const efi::DevicePathProtocol* path) const;

  EventQueue& events_;
  PoolAllocator& pool_;
  std::map<efi::Handle, std::unique_ptr<HandleRecord>> handles_;
  std::vector<efi::Handle> order_;
  // Removed handles and interfaces stay allocated, so their addresses are never handed out again
  // and the GUID pointers from ProtocolsPerHandle stay readable.
  std::vector<std::unique_ptr<HandleRecord>> removedHandles_;
  std::vector<std::unique_ptr<Interface>> removedInterfaces_;
  std::vector<std::unique_ptr<Registration>> registrations_;
};

}  // namespace vorn::testfw
