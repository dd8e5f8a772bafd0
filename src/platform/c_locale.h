#pragma once
// The C library's "C" locale (with UTF-8 text) for the calling thread while a
// scope lives; the process locale and every other thread keep theirs.
#include <locale.h>

namespace qorvel::platform {

class CLocaleScope {
 public:
  CLocaleScope();
  ~CLocaleScope();
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_ = nullptr;
};

}  // namespace qorvel::platform
