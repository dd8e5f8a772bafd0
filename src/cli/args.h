#pragma once
// A subcommand's arguments: switches, options with one value ("--ay 2026-05"
// or "--ay=2026-05") and the plain words after them. Anything not declared is
// a usage error.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qorvel::cli {

struct ArgSpec {
  std::set<std::string> switches;  // "--json", …
  std::set<std::string> options;   // "--sube", …
  bool words = false;              // plain words allowed
};

class Args {
 public:
  // Throws CliError(kUsage) for an unknown name, a missing value or a word
  // where none is allowed. "--" ends the names.
  Args(const std::vector<std::string>& argv, const ArgSpec& accepted);

  bool has(const std::string& name) const { return switches_.count(name) > 0; }
  std::optional<std::string> value(const std::string& name) const;
  const std::vector<std::string>& words() const { return words_; }

 private:
  std::set<std::string> switches_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> words_;
};

// The words as record keys (positive whole numbers); throws CliError(kUsage).
std::vector<long long> keys_of_words(const std::vector<std::string>& words, const std::string& what);

}  // namespace qorvel::cli
