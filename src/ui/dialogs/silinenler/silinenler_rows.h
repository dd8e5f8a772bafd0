#pragma once
// What the deleted-records window shows of an archived record.
#include <QStringList>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archive/invoice_trail.h"
#include "archive/silinenler.h"

namespace qorvel::ui {

// The invoice a sale went into, by the trails of this installation.
struct SaleInvoice {
  std::string fatura_no;
  bool undone = false;
};
// Pending key → its invoice; a live invoice wins over an undone one.
std::map<int64_t, SaleInvoice> sale_invoices(const std::vector<archive::InvoiceTrail>& trails);

// Key, customer code, name, invoice number (the trail's when the record has
// none), total in money form ("—" when it cannot be formatted), the deletion
// time as DD.MM.YYYY HH:MM and the state: "Aktarıldı" for a sale that went
// into an invoice, "Fatura geri alındı" when that invoice was undone, else
// "Silindi" (deleted by hand).
QStringList silinenler_cells(const archive::ArchivedRecord& record, const std::map<int64_t, SaleInvoice>& invoices = {});

// Column of the total, aligned right.
inline constexpr int kSilinenlerToplamColumn = 4;

}  // namespace qorvel::ui
