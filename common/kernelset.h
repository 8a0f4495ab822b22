// Which build of the SIMD kernels runs: the portable one, which runs on every
// processor, or the AVX2 one of the same source. Chosen once for the whole
// program, so that every stage of both layers that has such kernels (the
// reader's line scan, the fast stages) runs the same set; every build gives
// the same results bit for bit, so the choice changes only the speed.
#pragma once

enum KernelSet { kPortableKernels, kAvx2Kernels };

// The builds in use: AVX2 where the processor has it, unless useKernels
// asked for the portable ones.
KernelSet activeKernels();

// Runs the given builds from now on (AVX2 only where the processor has it;
// elsewhere the portable ones). Called before any work starts
// (Tolvex-portable, the tests).
void useKernels(KernelSet k);
