#pragma once
// Case as a Turkish reader reads it, for what the user sees and searches:
// "İ" ↔ "i" and "I" ↔ "ı". Rules that compare names or stored markers keep
// the language-free case of util/text.h (text.cpp holds both, on one ICU path).
#include <string>
#include <string_view>

namespace qorvel::util {

std::string to_lower_turkish(std::string_view s);  // "İLKNUR" → "ilknur", "TARIM" → "tarım"
std::string to_upper_turkish(std::string_view s);  // "Cari" → "CARİ", "ılık" → "ILIK"

}  // namespace qorvel::util
