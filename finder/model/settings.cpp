/*
 * Defines the program's single settings record, zero-filled before main runs.
 */
#include "settings.h"

Input input;
