// What header-only libstdc++ and the compiler expect of the C++ runtime: operator new and delete
// over pool memory, the std::__throw_* functions (fatal, since the build has no exceptions) and the
// __cxa_* hooks for pure virtual calls and static destructors.
#include <bits/functexcept.h>

#include <cstddef>
#include <new>

#include "platform/runtime/fatal.h"
#include "platform/services/firmware.h"

using vorn::runtime::Fatal;

namespace {

void* AllocateOrNull(size_t size) {
  auto block = vorn::fw::PoolAllocate(size == 0 ? 1 : size);
  return block ? *block : nullptr;
}

void* AllocateOrDie(size_t size) {
  void* block = AllocateOrNull(size);
  if (block == nullptr) Fatal("out of pool memory in operator new");
  return block;
}

// Pool blocks are 8-byte aligned; nothing in the driver asks for more.
constexpr size_t kPoolAlignment = 8;

void* AllocateAlignedOrDie(size_t size, std::align_val_t alignment) {
  if (size_t(alignment) > kPoolAlignment) Fatal("over-aligned operator new");
  return AllocateOrDie(size);
}

}  // namespace

void* operator new(size_t size) { return AllocateOrDie(size); }
void* operator new[](size_t size) { return AllocateOrDie(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new(size_t size, std::align_val_t alignment) { return AllocateAlignedOrDie(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return AllocateAlignedOrDie(size, alignment); }

void operator delete(void* block) noexcept { vorn::fw::PoolFree(block); }
void operator delete[](void* block) noexcept { vorn::fw::PoolFree(block); }
void operator delete(void* block, size_t) noexcept { vorn::fw::PoolFree(block); }
void operator delete[](void* block, size_t) noexcept { vorn::fw::PoolFree(block); }
void operator delete(void* block, std::align_val_t) noexcept { vorn::fw::PoolFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { vorn::fw::PoolFree(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { vorn::fw::PoolFree(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { vorn::fw::PoolFree(block); }

extern "C" {

// A boot-service image is never unloaded, so static destructors are never run.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

void __cxa_pure_virtual() { Fatal("pure virtual call"); }

}  // extern "C"

namespace std {

// The tag of the operator new overloads above that answer null instead of halting.
const nothrow_t nothrow{};

void __throw_bad_exception() { Fatal("bad_exception"); }
void __throw_bad_alloc() { Fatal("bad_alloc"); }
void __throw_bad_array_new_length() { Fatal("bad_array_new_length"); }
void __throw_bad_cast() { Fatal("bad_cast"); }
void __throw_bad_typeid() { Fatal("bad_typeid"); }
void __throw_logic_error(const char* what) { Fatal(what); }
void __throw_domain_error(const char* what) { Fatal(what); }
void __throw_invalid_argument(const char* what) { Fatal(what); }
void __throw_length_error(const char* what) { Fatal(what); }
void __throw_out_of_range(const char* what) { Fatal(what); }
void __throw_out_of_range_fmt(const char* what, ...) { Fatal(what); }
void __throw_runtime_error(const char* what) { Fatal(what); }
void __throw_range_error(const char* what) { Fatal(what); }
void __throw_overflow_error(const char* what) { Fatal(what); }
void __throw_underflow_error(const char* what) { Fatal(what); }
void __throw_system_error(int) { Fatal("system_error"); }
void __throw_future_error(int) { Fatal("future_error"); }
void __throw_bad_function_call() { Fatal("bad_function_call"); }

}  // namespace std
