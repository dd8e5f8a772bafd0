/*
 * Pairs the INSERT text with its parameter list. Both follow the order of one column array, so a
 * column added or moved there needs the same change in the parameters.
 */
#include "invoice/kasahr_sql.h"

#include "invoice/carihr_sql.h"
#include "invoice/constants.h"
#include "invoice/insert_sql.h"

namespace qorvel::invoice {

const std::array<std::string_view, KASAHR_COLUMN_COUNT> KASAHR_COLUMNS = {
    "BLKODU", "TARIHI", "EVRAK_NO", "KPBDVZ", "KASA_ADI", "ACIKLAMA", "BLCHKODU", "KPB_GLTUT",
    "KAYDEDEN", "BLCRKODU", "SOURCE_APP", "KAYIT_TARIHI",
};

db::Params kasahr_insert_params(const KasahrInput& in, const util::Clock& clock) {
  // One time fills both TARIHI and KAYIT_TARIHI, so the two agree within a row.
  const db::DateTime at = to_datetime(in.now.value_or(clock.now()));
  return db::Params{
      in.blkodu, at, cut(in.evrak_no, 20), 1, cut(in.kasa_adi, 20), cut(in.aciklama, 100),
      in.blchkodu, in.tutar, row_kaydeden(in.kaydeden), in.blcrkodu,
      row_source_app(in.source_app), at,
  };
}

std::string build_kasahr_insert_sql(std::string_view table_ref) {
  return build_insert_sql(table_ref, KASAHR_COLUMNS);
}

}  // namespace qorvel::invoice
