#include "engine/PoolAllocator.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace LettrixGame::PoolMemory {
namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
constexpr std::size_t largeBlock = std::size_t{1} << 20;

}  // namespace

void* Allocate(std::size_t bytes) {
    if (bytes < largeBlock) return ::operator new(bytes);
    void* block = nullptr;
    if (::posix_memalign(&block, hugePage, bytes) != 0) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    // Only advice: where huge pages are off or used up the block keeps small pages.
    ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
}

void Release(void* block, std::size_t bytes) noexcept {
    if (bytes < largeBlock) {
        ::operator delete(block);
    } else {
        std::free(block);
    }
}

}  // namespace LettrixGame::PoolMemory
