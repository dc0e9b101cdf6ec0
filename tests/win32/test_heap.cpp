// The test program's own `new`: each block remembers, in the byte before it,
// how far past the system's block it starts, so `delete` needs no switch.
#include "win32/test_heap.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Counts rather than flags, so that scopes may nest or overlap: an effect ends when the last
// object is gone.
std::atomic<int> g_misaligned{0};
std::atomic<int> g_exhausted{0};

// Rounds up to the next 16-byte boundary past base, then adds 8 if asked. A base ending in 0x08
// gives a block 8 bytes on, or 16 when misaligned. The distance runs from 1 to 24, so it fits the
// byte before the block and stays inside the 32 bytes of slack.
void* Allocate(std::size_t size) noexcept {
  constexpr std::size_t kSlack = 32;
  // The second test keeps size + kSlack from wrapping to a small number.
  if (g_exhausted.load(std::memory_order_relaxed) > 0 || size > SIZE_MAX - kSlack) return nullptr;
  auto* base = static_cast<unsigned char*>(std::malloc(size + kSlack));
  if (!base) return nullptr;
  auto at = (reinterpret_cast<std::uintptr_t>(base) + 16) & ~std::uintptr_t{15};
  if (g_misaligned.load(std::memory_order_relaxed) > 0) at += 8;
  auto* block = reinterpret_cast<unsigned char*>(at);
  block[-1] = static_cast<unsigned char>(block - base);
  return block;
}

void Release(void* block) noexcept {
  // Deleting null is allowed and has no distance byte to read.
  if (!block) return;
  auto* p = static_cast<unsigned char*>(block);
  std::free(p - p[-1]);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}

}  // namespace

namespace veltrane {
// The count is global, so it affects allocations on every thread while the object lives.
MisalignedHeap::MisalignedHeap() { ++g_misaligned; }
MisalignedHeap::~MisalignedHeap() { --g_misaligned; }
ExhaustedHeap::ExhaustedHeap() { ++g_exhausted; }
ExhaustedHeap::~ExhaustedHeap() { --g_exhausted; }
}  // namespace veltrane

// Replaces the operator for the whole program. The forms of new and delete must be replaced
// together, since Release relies on the byte that Allocate stores.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
