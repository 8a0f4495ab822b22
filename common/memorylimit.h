// How much memory a run may take at most: the machine's, or less where a
// limit says so. Readers that hold a whole file stop with a message of
// their own before the file outgrows it, rather than being killed by the
// system or pushing the machine into swap.
#pragma once
#include <cstdint>
#include <string>

// The least of the physical memory, the memory.max of this process's
// control group (v2) and its ancestors, and the limits on the address space
// and the data segment (ulimit -v, -d); UINT64_MAX when none can be read.
uint64_t memoryLimit();

// The bytes as a reader reads them: "512.0 MB", "11.7 GB" (powers of 1024).
std::string memoryText(uint64_t bytes);
