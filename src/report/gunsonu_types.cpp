/*
 * Maps each sale state to its Turkish text and back through one table, and picks out the states
 * that need someone to look.
 */
#include "report/gunsonu_types.h"

#include <array>

namespace qorvel::report {

namespace {

// Indexed by the enum's value: entry 6 is kismi, "kısmi". Reordering SaleState without reordering
// this table would mislabel states with no error.
constexpr std::array<const char*, SALE_STATE_COUNT> kTexts = {
    "yarım kalmış", "iki faturada", "faturalı ama beklemede", "izi yok", "faturası geri alındı / silindi",
    "elle silindi", "kısmi",        "beklemede",              "faturalandı"};

}  // namespace

const char* state_text(SaleState s) { return kTexts.at(static_cast<size_t>(s)); }

bool needs_attention(SaleState s) {
  switch (s) {
    case SaleState::yarim_kalmis:
    case SaleState::iki_faturada:
    case SaleState::faturali_beklemede:
    case SaleState::izi_yok:
    case SaleState::geri_alindi: return true;
    default: return false;
  }
}

std::optional<SaleState> state_of_text(const std::string& text) {
  for (size_t i = 0; i < kTexts.size(); ++i)
    if (text == kTexts[i]) return static_cast<SaleState>(i);
  return std::nullopt;
}

}  // namespace qorvel::report
