#pragma once
// What the settings window's find and test buttons ask and offer: the clients
// made from the form as it stands (not from the saved file), the order of the
// entries each picker offers, and the texts of the connection tests.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "db/bekleme.h"
#include "db/erp_client.h"
#include "ui/dialogs/settings/settings_form.h"

namespace qorvel::ui {

// Pending-list client of the form's source and filter mode, for the branch
// and recorder lists. Throws RuntimeError with the window's Turkish text when
// the form lacks what the source needs.
std::unique_ptr<db::BeklemeClient> form_bekleme_client(const SettingsForm& form);
// ERP client of the form, for the cash-box and warehouse lists: Firebird when
// that source is checked, SQL Server otherwise. Throws like the above.
std::unique_ptr<db::ErpClient> form_erp_client(const SettingsForm& form);

// The "kind" of a failed lookup as the branch box names it.
std::string error_kind(const std::exception& e);

// Servers to offer: the current one first when it is set and not found.
std::vector<std::string> server_choices(const std::vector<std::string>& found, const std::string& current);
// Names containing "wolvox" (any case) first, each group in the given order.
std::vector<std::string> wolvox_first(const std::vector<std::string>& names);
// `first`, then the current value when set and not among `names`, then `names`.
std::vector<std::string> choices_with_current(const std::string& first, const std::vector<std::string>& names,
                                              const std::string& current);

inline constexpr const char* kAllBranches = "(tümü — filtre yok)";
inline constexpr const char* kNoKasa = "(boş)";
inline constexpr const char* kNoDepo = "(boş — şubeden türet)";

// "Host: h:p\nDatabase: f\n\n" + the client's message, and on a failure that
// names the client library the installation tip.
std::string firebird_test_text(const config::FirebirdSettings& fb, bool ok, const std::string& message);
// The SQL test's success text; a Firebird source adds that the test concerns the ERP.
std::string sql_test_text(const std::string& message, bool firebird_source);

// Row of a picker list to start on: the entry equal to `current` (trimmed;
// else equal under case folding), else 0.
int start_row(const std::vector<std::string>& entries, const std::string& current);

}  // namespace qorvel::ui
