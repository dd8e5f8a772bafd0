#pragma once
// What the deleted-records window shows of an archived record.
#include <QStringList>

#include "archive/silinenler.h"

namespace qorvel::ui {

// Key, customer code, name, invoice number, total in money form ("—" when it
// cannot be formatted) and the deletion time as stored.
QStringList silinenler_cells(const archive::ArchivedRecord& record);

// Column of the total, aligned right.
inline constexpr int kSilinenlerToplamColumn = 4;

}  // namespace qorvel::ui
