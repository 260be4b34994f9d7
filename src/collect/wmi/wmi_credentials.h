#pragma once
// Who connects and how: user, password, locale, authority, and the named values handed to the
// connection. The owning component listens to OnChange to drop a connection made with the old
// values.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "util/string_list.h"

namespace quenlar {

class TWmiCredentials {
 public:
  TWmiCredentials() = default;
  // Not copyable: the change listener belongs to the owner.
  TWmiCredentials(const TWmiCredentials&) = delete;
  TWmiCredentials& operator=(const TWmiCredentials&) = delete;

  // Empty = not given.
  const std::string& UserName() const { return userName_; }
  void SetUserName(std::string value) { Change(userName_, std::move(value)); }
  const std::string& Password() const { return password_; }
  void SetPassword(std::string value) { Change(password_, std::move(value)); }
  const std::string& Locale() const { return locale_; }
  void SetLocale(std::string value) { Change(locale_, std::move(value)); }
  const std::string& Authority() const { return authority_; }
  void SetAuthority(std::string value) { Change(authority_, std::move(value)); }

  // "name=value" lines.
  const TStringList& Options() const { return options_; }
  void SetOptions(const TStringList& options);
  void AddOption(const std::string& name, const std::string& value);
  // The lines as named values; a line without "=" is a name with an empty value, a line with
  // an empty name is skipped.
  std::vector<std::pair<std::string, std::string>> NamedValues() const;

  // Copies the values (not the listener); notifies once when anything differed.
  void Assign(const TWmiCredentials& other);

  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  void Change(std::string& field, std::string value);
  void Notify() const {
    if (onChange_) onChange_();
  }

  std::string userName_;
  std::string password_;
  std::string locale_;
  std::string authority_;
  TStringList options_;
  std::function<void()> onChange_;
};

}  // namespace quenlar
