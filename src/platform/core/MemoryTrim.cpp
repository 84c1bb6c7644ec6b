/*
 * Merges trim requests into one posted task.
 */
#include "platform/core/MemoryTrim.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include "platform/core/Post.h"

namespace pf {
namespace {

bool g_pending = false;
int g_trims = 0;

}  // namespace

void TrimMemorySoon() {
  if (g_pending) return;
  g_pending = true;
  static const Lifetime forever;
  Post(
      forever,
      [] {
        // Reopens the gate, so a later request posts a new task.
        g_pending = false;
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        // Counts the turn even where malloc_trim is not compiled in.
        ++g_trims;
      },
      "TrimMemory");
}

int MemoryTrims() {
  return g_trims;
}

}  // namespace pf
