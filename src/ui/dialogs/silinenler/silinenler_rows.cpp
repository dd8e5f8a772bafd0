#include "ui/dialogs/silinenler/silinenler_rows.h"

#include <cmath>

#include "db/archive_restore.h"
#include "util/numbers.h"

namespace qorvel::ui {

QStringList silinenler_cells(const archive::ArchivedRecord& r) {
  const auto qs = [](const std::string& s) { return QString::fromStdString(s); };
  const QString toplam =
      std::isfinite(r.toplam) ? qs(util::format_money(r.toplam)) : QStringLiteral("—");
  return {QString::number(db::listed_key(r)), qs(r.carikodu), qs(r.unvani), qs(r.fatura_no), toplam,
          qs(r.deleted_at)};
}

}  // namespace qorvel::ui
