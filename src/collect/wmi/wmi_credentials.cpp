/*
 * Keeps the connection's user, password, locale, authority and option lines, and calls the owner's
 * change callback once per effective change, so an unchanged value never disturbs an open
 * connection.
 */
#include "collect/wmi/wmi_credentials.h"

namespace quenlar {

// Every string setter routes here; an equal value returns before assigning, so nothing is
// notified.
void TWmiCredentials::Change(std::string& field, std::string value) {
  if (field == value) return;
  field = std::move(value);
  Notify();
}

void TWmiCredentials::SetOptions(const TStringList& options) {
  // Line by line with letter case: an option value may be case-sensitive.
  if (options.ToVector() == options_.ToVector()) return;
  options_.Assign(options);
  Notify();
}

void TWmiCredentials::AddOption(const std::string& name, const std::string& value) {
  // No duplicate check: adding the same name twice keeps both lines and notifies each time.
  options_.Add(name + "=" + value);
  Notify();
}

std::vector<std::pair<std::string, std::string>> TWmiCredentials::NamedValues() const {
  std::vector<std::pair<std::string, std::string>> values;
  for (const std::string& line : options_) {
    // Only the first "=" splits: "Timeout=a=b" gives ("Timeout", "a=b"), "Flag" gives ("Flag", "")
    // and "=x" is skipped.
    const auto separator = line.find('=');
    const std::string name = line.substr(0, separator);
    if (name.empty()) continue;
    values.emplace_back(
        name, separator == std::string::npos ? std::string() : line.substr(separator + 1));
  }
  return values;
}

void TWmiCredentials::Assign(const TWmiCredentials& other) {
  if (&other == this) return;
  // Compared before copying, since after the copy the two always match.
  const bool differs = userName_ != other.userName_ || password_ != other.password_ ||
                       locale_ != other.locale_ || authority_ != other.authority_ ||
                       options_.ToVector() != other.options_.ToVector();
  userName_ = other.userName_;
  password_ = other.password_;
  locale_ = other.locale_;
  authority_ = other.authority_;
  options_.Assign(other.options_);
  if (differs) Notify();
}

}  // namespace quenlar
