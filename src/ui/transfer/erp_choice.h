#pragma once
// The transfer layer's ERP choice under the window's names.
#include "transfer/erp_choice.h"

namespace qorvel::ui {

using transfer::erp_client_or_raise;
using transfer::erp_location;

}  // namespace qorvel::ui
