// Linked into the runner program only: the tests and the benchmarks free as usual.
#include "runner/keep_heap.h"

#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEX_HEAP_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVEX_HEAP_SANITIZED 1
#endif

#if !defined(ORVEX_HEAP_SANITIZED) && __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define ORVEX_HEAP_VALGRIND_CHECK 1
#endif

#if !defined(ORVEX_HEAP_SANITIZED)
namespace {
bool keepHeap = false;
}  // namespace
#endif

namespace orvex::runner {

void KeepHeapToExit() noexcept {
#if !defined(ORVEX_HEAP_SANITIZED)
#if defined(ORVEX_HEAP_VALGRIND_CHECK)
    if (RUNNING_ON_VALGRIND) return;
#endif
    keepHeap = true;
#endif
}

}  // namespace orvex::runner

#if !defined(ORVEX_HEAP_SANITIZED)
// The library's operator new takes its blocks from malloc, so free gives them back (aligned ones
// too: they come from aligned_alloc).
void operator delete(void* p) noexcept {
    if (!keepHeap) std::free(p);
}
void operator delete[](void* p) noexcept {
    if (!keepHeap) std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    if (!keepHeap) std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    if (!keepHeap) std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    if (!keepHeap) std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    if (!keepHeap) std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    if (!keepHeap) std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    if (!keepHeap) std::free(p);
}
#endif
