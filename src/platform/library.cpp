/*
 * Loads a shared library with all symbols bound at once; after a failed load, symbol() yields null
 * instead of calling dlsym.
 */
#include "platform/library.h"

#include <dlfcn.h>

namespace qorvel::platform {

Library::Library(const std::string& name_or_path) {
  handle_ = ::dlopen(name_or_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = ::dlerror();
    error_ = e ? e : "dlopen failed";
  }
}

void* Library::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace qorvel::platform
