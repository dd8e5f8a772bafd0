#pragma once
// A shared library opened at run time. It is never closed: the Firebird client
// installs handlers and threads that must outlive every caller.
#include <string>

namespace qorvel::platform {

class Library {
 public:
  // Opens the file or plain name; on failure handle() is null and error() says why.
  explicit Library(const std::string& name_or_path);
  void* handle() const { return handle_; }
  const std::string& error() const { return error_; }
  void* symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace qorvel::platform
