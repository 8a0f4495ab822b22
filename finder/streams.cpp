/*
 * Defines the global streams object, which lives for the whole run.
 */
#include "streams.h"

Streams streams;
