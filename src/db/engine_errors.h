#pragma once
// What a database engine's own error text means to the store's staff: one
// table of signs, so that every known cause is named in one place and the
// message, the status line and the settings window agree.
#include <optional>
#include <string>
#include <string_view>

namespace qorvel::db {

struct EngineCause {
  std::string cause;  // short, for the status line: "Firebird yapılandırma hatası (plugins.conf)"
  std::string headline;  // the Turkish sentence above the engine's own lines
};

// The cause that the engine's text names; nothing when it names none known here.
std::optional<EngineCause> engine_error_cause(std::string_view engine_text);

}  // namespace qorvel::db
