#pragma once
// The first page of a preview with more than one draft: how many invoices,
// their grand total, which carry findings and which the service will refuse.
// No widget.
#include <string>
#include <vector>

#include "ui/transfer/transfer_types.h"

namespace qorvel::ui {

struct OverviewRow {
  int position = 0;  // from 1, the draft's page
  std::string blkodu;
  std::string cari;
  std::string satir;  // number of lines
  std::string genel;  // money
  std::string durum;  // "Hazır", "2 uyarı", "Aktarılamaz: {first reason}"
  bool refused = false;
  bool warned = false;
};

struct PreviewOverview {
  int count = 0;
  double genel = 0.0;  // of every draft, refused ones included
  int with_warnings = 0;
  int refused = 0;
  std::vector<OverviewRow> rows;
  std::string headline() const;  // "111 fatura · Genel toplam 12.345,60 ₺"
  std::string findings() const;  // "3 taslakta uyarı · 2 taslak aktarılamaz" or "Uyarı yok"
};

PreviewOverview preview_overview(const std::vector<InvoiceDraft>& drafts);

}  // namespace qorvel::ui
