/*
 * Sorts a subcommand's arguments into switches, option values and words in one pass, against the
 * names the caller declares. Problems surface as CliError(kUsage) from the constructor or from
 * keys_of_words, so an Args that exists holds declared names only.
 */
#include "cli/args.h"

#include <charconv>

#include "cli/exit_codes.h"

namespace qorvel::cli {

Args::Args(const std::vector<std::string>& argv, const ArgSpec& accepted) {
  bool names_done = false;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    // A single dash does not make a name, so "-5" is a word. After "--" everything is.
    if (names_done || a.size() < 2 || a.rfind("--", 0) != 0) {
      if (!accepted.words) throw CliError(kUsage, "Beklenmeyen argüman: " + a);
      words_.push_back(a);
      continue;
    }
    if (a == "--") {
      names_done = true;
      continue;
    }
    const size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    // A switch given with "=" does not match here and ends as an unknown option.
    if (accepted.switches.count(name) && eq == std::string::npos) {
      switches_.insert(name);
    } else if (accepted.options.count(name)) {
      if (eq != std::string::npos) {
        values_[name] = a.substr(eq + 1);
      } else if (i + 1 < argv.size()) {
        // The next argument is consumed as the value, whatever it looks like. A repeated option
        // keeps the last value.
        values_[name] = argv[++i];
      } else {
        throw CliError(kUsage, name + " bir değer ister.");
      }
    } else {
      throw CliError(kUsage, "Bilinmeyen seçenek: " + a);
    }
  }
}

std::optional<std::string> Args::value(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<long long> keys_of_words(const std::vector<std::string>& words, const std::string& what) {
  std::vector<long long> keys;
  for (const std::string& w : words) {
    long long k = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), k);
    // The whole word must be a number: "12a", "0", "-3" and an overflowing value are all refused.
    if (ec != std::errc() || end != w.data() + w.size() || k <= 0)
      throw CliError(kUsage, what + " pozitif bir tam sayı olmalı: " + w);
    keys.push_back(k);
  }
  return keys;
}

}  // namespace qorvel::cli
