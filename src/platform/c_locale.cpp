#include "platform/c_locale.h"

namespace qorvel::platform {

namespace {

// ASCII case rules with UTF-8 multibyte text, so that a file name outside
// ASCII still converts; plain "C" where the system lacks C.UTF-8.
locale_t c_locale() {
  static const locale_t c = [] {
    locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  }();  // never changed or freed
  return c;
}

}  // namespace

CLocaleScope::CLocaleScope() {
  if (locale_t c = c_locale()) previous_ = uselocale(c);
}

CLocaleScope::~CLocaleScope() {
  if (previous_) uselocale(previous_);
}

}  // namespace qorvel::platform
