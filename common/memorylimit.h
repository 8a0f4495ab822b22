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

// The memory of the machine, or of this process's control group where that
// is less: what a run can have at all, whatever its own limits.
uint64_t machineMemory();

// The memory this process holds now (its resident set).
uint64_t residentBytes();

// Ends the run through errorExit when `need` more bytes would not fit in the
// machine's memory beside what the process holds now: "WHAT need about N GB
// of memory, more than the M GB this machine has left for the run (T GB in
// all): ADVICE."
void checkMemoryNeed(uint64_t need, const char *what, const char *advice);

// The bytes as a reader reads them: "512.0 MB", "11.7 GB" (powers of 1024).
std::string memoryText(uint64_t bytes);
