// The allocator of the tries' node pools and the search data: a block of a megabyte or more
// starts on a 2 MiB boundary and asks the system for huge pages. The builds and the move search
// step through millions of nodes at random; on 4 KiB pages most of those steps also missed the
// address translation cache, and the pages are all faulted in one by one.
#pragma once
#include <cstddef>
#include <new>
#include <vector>

namespace LettrixGame {

namespace PoolMemory {
void* Allocate(std::size_t bytes);
void Release(void* block, std::size_t bytes) noexcept;
}  // namespace PoolMemory

template <typename T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(PoolMemory::Allocate(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { PoolMemory::Release(block, count * sizeof(T)); }

    friend bool operator==(const PoolAllocator&, const PoolAllocator&) { return true; }
};

template <typename T>
using PoolVector = std::vector<T, PoolAllocator<T>>;

}  // namespace LettrixGame
