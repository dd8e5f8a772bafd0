#pragma once
// The end-of-day window's list: which sales a filter shows and the cells of a row.
#include <QStringList>
#include <vector>

#include "report/gunsonu_types.h"

namespace qorvel::ui {

// Filter entries in order: "Tümü", "Dikkat gerektirenler", then every state.
QStringList gunsonu_filter_names();
// The sales the filter entry at `index` shows, in list order.
std::vector<const report::SaleReport*> gunsonu_filtered(const report::GunSonu& g, int index);

enum GunSonuColumn { kGsDurum, kGsBlkodu, kGsTarih, kGsSube, kGsKaydeden, kGsCari, kGsSatis, kGsFatura, kGsFark,
                     kGsFaturalar, kGsAciklama, kGsColumnCount };
QStringList gunsonu_cells(const report::SaleReport& r);

// "Satış 1.240,50 ₺" … the figures of the summary chips, in order.
struct GunSonuFigures {
  QString satis, fatura, fark, iskonto, dikkat;
};
GunSonuFigures gunsonu_figures(const report::GunSonu& g);

}  // namespace qorvel::ui
