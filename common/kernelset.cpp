#include "kernelset.h"

static bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();  // also when called before main, in a static initialiser
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

static const bool hasAvx2 = cpuHasAvx2();
// Set before main and by useKernels only, never while threads run: a plain
// variable, read by every kernel call without a guard.
static KernelSet active = hasAvx2 ? kAvx2Kernels : kPortableKernels;

KernelSet activeKernels() { return active; }

void useKernels(KernelSet k) { active = k == kAvx2Kernels && hasAvx2 ? kAvx2Kernels : kPortableKernels; }
