#pragma once
// The source description of the list's status line.
#include <string>

#include "config/db_settings.h"

namespace qorvel::ui {

// "sql @ SRV01 / WOLVOX8 · ERP=SQL · mod=şube · şube=TRG"
std::string source_description(const config::DbSettingsFile& dbf);

}  // namespace qorvel::ui
