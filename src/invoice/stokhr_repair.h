#pragma once
// Repair of stock moves written by older versions, whose stock exit (KPB_CMIK)
// stayed below the quantity of their invoice line. Changes quantities only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/erp_client.h"

namespace qorvel::invoice {

struct StokhrMismatch {
  int64_t blftkodu = 0;
  std::string fatura_no;
  int64_t blfhkodu = 0;
  int64_t sh_blkodu = 0;
  std::string stokkodu;
  std::string stok_adi;
  double hr_miktar = 0.0;
  double sh_miktar = 0.0;
  double kpb_cmik = 0.0;
  double kpb_cmik_m = 0.0;
  double yeni_miktar() const { return hr_miktar; }
};

// Short, live stock moves bearing the program's trace (ENTEGRASYON "FT_…" or
// the invoice's number) under live invoices whose number starts with the
// literal prefix ("GR" when blank; ValueError "Önek en az 2 karakter olmalı."
// when shorter than 2). Reads on a connection of its own.
std::vector<StokhrMismatch> find_stokhr_qty_mismatches(db::ErpClient& client, std::string_view prefix = "GR");

// Sets MIKTARI, MIKTAR_2, KPB_CMIK and KPB_CMIK_M to the line quantity of each
// move still live and still short, in one transaction; returns the number of
// moves updated (a second run over the same list updates none).
int64_t apply_stokhr_qty_fixes(db::ErpClient& client, const std::vector<StokhrMismatch>& rows);

// Quantity text: whole number, else up to three decimals (2.5, 0.125).
std::string qty_label(double v);

}  // namespace qorvel::invoice
