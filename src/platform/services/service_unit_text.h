#pragma once
// A service's configuration as the text of a systemd unit. systemd reads it from its unit folder;
// the product's supervisor keeps its records in the same format, so an administrator reads one
// format for both. The product's own fields that systemd has no key for are kept in
// "X-Quenlar-*=" lines, which systemd ignores.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/service_manager.h"

namespace quenlar {

// One word of an ExecStart= line, double-quoted by systemd's rules: backslash escapes for '\',
// '"' and control characters, "%%" for '%' (a specifier otherwise) and "$$" for '$' (a variable
// otherwise). A path with blanks stays one word.
std::string QuoteCommandWord(std::string_view word);

// The words of an ExecStart= line (without systemd's prefix characters "-@+!:"), undoing
// QuoteCommandWord and the plain forms systemd accepts: unquoted words, single quotes. Nothing
// when a quote is not closed or an escape is broken.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line);

// The unit text of a service. `user` is the Linux user it runs as; empty for root.
std::string ComposeServiceUnit(const std::string& name, const TServiceConfig& config,
                               const std::string& user);

struct TServiceUnit {
  std::string name;  // X-Quenlar-Name=, empty when the unit does not say
  TServiceConfig config;
};

// The service a unit text describes; nothing when it has no usable ExecStart= line. A unit
// without a User= line runs as "LocalSystem".
std::optional<TServiceUnit> ParseServiceUnit(std::string_view text);

}  // namespace quenlar
