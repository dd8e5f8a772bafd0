#pragma once
// Time stamps as the windows show them; files keep their own formats.
#include <string>

namespace qorvel::util {

// A stored "YYYY-MM-DDTHH:MM[:SS]" (a blank instead of T too) as the windows
// show it, "DD.MM.YYYY HH:MM"; a date alone as "DD.MM.YYYY"; anything else as it is.
std::string display_timestamp(const std::string& stored);

}  // namespace qorvel::util
