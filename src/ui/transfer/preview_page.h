#pragma once
// The texts of one invoice draft as the preview shows it. No widget.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "parser/iskonto.h"
#include "ui/transfer/transfer_types.h"

namespace qorvel::ui {

inline constexpr int kPreviewColumns = 11;

struct PreviewLine {
  std::array<std::string, kPreviewColumns> cells;
  bool short_of_stock = false;
};

struct PreviewPage {
  std::string heading;  // "Taslak · evrak GR… (numara aktarımda alınır)" with prefixes
  std::vector<std::pair<std::string, std::string>> band;
  std::vector<PreviewLine> lines;
  std::string stock_note;
  std::string transfer_note;  // empty when none
  std::vector<std::string> refusals;  // reasons the service will refuse the draft for
  std::vector<std::string> warnings;  // other pre-flight findings, shown in amber
  std::vector<std::pair<std::string, std::string>> totals;  // last = "Genel toplam"
};

// The document totals the draft's invoice will carry.
parser::IskontoTotals draft_totals(const InvoiceDraft& draft);

// Drafts with products; all of them when none has any.
std::vector<InvoiceDraft> previewable_drafts(const std::vector<InvoiceDraft>& drafts);
std::string preview_title(size_t draft_count);
const std::array<const char*, kPreviewColumns>& preview_headings();

// `today` as DD.MM.YYYY.
PreviewPage preview_page(const InvoiceDraft& draft, size_t index, size_t count,
                         const PreviewOptions& opts, const std::string& today);

}  // namespace qorvel::ui
