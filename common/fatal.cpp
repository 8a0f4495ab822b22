#include "fatal.h"

#include <new>

void outOfMemory() {
  if (std::new_handler handler = std::get_new_handler()) handler();
  throw std::bad_alloc();  // no handler, or one that returned
}

void exitOutOfMemory() { errorExit("Out of memory."); }
