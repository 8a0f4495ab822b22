// In the unit tests errorExit throws instead of ending the process, so a test
// can check the message of a fatal error.
#pragma once
#include <stdexcept>
#include <string>

struct FatalError : std::runtime_error {
  explicit FatalError(const std::string &m) : std::runtime_error(m) {}
};
