#pragma once
// Errors carry the Turkish message shown to the user as what().
#include <stdexcept>
#include <string>

namespace qorvel {

// Configuration and connection problems.
class RuntimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bad input.
class ValueError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace qorvel
