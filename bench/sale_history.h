#pragma once
// A store's invoice history written in the engine: invoices of three lines,
// each line carrying the sale key it came from in EKBILGI_1, their keys drawn
// from the store's own generators as the program's writes draw them.
#include <string>

#include "db/connection.h"

namespace qorvel::bench {

inline void grow_sale_history(db::Connection& con, int invoices) {
  if (invoices <= 0) return;
  std::string line;
  for (const char* code : {"A-100", "B-200", "C-300"})
    line += "INSERT INTO FATURAHR (BLKODU, BLFTKODU, STOKKODU, EKBILGI_1) VALUES (GEN_ID(FATURAHR_GEN, 1), :f, '" +
            std::string(code) + "', 500000 + :i); ";
  con.execute("EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE f INTEGER; BEGIN WHILE (i <= " +
              std::to_string(invoices) +
              ") DO BEGIN f = GEN_ID(FATURA_GEN, 1); "
              "INSERT INTO FATURA (BLKODU, FATURA_NO, CARIKODU, IPTAL, SILINDI) "
              "VALUES (:f, 'GR' || (100000 + :i), 'C001', 0, 0); " +
              line + "i = i + 1; END END");
  con.commit();
}

}  // namespace qorvel::bench
