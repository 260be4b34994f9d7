#include "platform/network/name_table_nmblookup.h"

#include <unistd.h>

#include <chrono>
#include <utility>

#include "platform/network/ipv4_address.h"
#include "platform/network/name_resolver.h"
#include "platform/network/name_table_from_nmblookup.h"
#include "platform/process/execute_program.h"
#include "platform/routing/computer_route.h"

namespace quenlar {

namespace {

constexpr int kErrorFileNotFound = 2;  // "The system cannot find the file specified."
// A node that does not answer lets nmblookup give up after a few seconds of its own.
constexpr std::chrono::milliseconds kLookupTimeout{5000};

class TNmblookupNameTable final : public TNameTableBackend {
 public:
  explicit TNmblookupNameTable(std::string program) : program_(std::move(program)) {}

  int NameTable(const std::string& host, std::string& text) override {
    text.clear();
    // Without Samba there is no way to ask at all, whichever computer is named.
    if (access(program_.c_str(), X_OK) != 0) return kErrorFileNotFound;
    // "" and "." name this computer, which the resolver knows as "localhost".
    TResolveResult resolved = ResolveHostName(host.empty() || host == "." ? "localhost" : host);
    if (resolved.error != resolve_error::kSuccess || resolved.addresses.empty()) {
      return kErrorBadNetPath;
    }
    TProgramLimits limits;
    limits.Timeout = kLookupTimeout;
    TProgramResult run =
        ExecuteProgram(program_, {"-A", FormatIPv4(resolved.addresses.front())}, limits);
    if (!run.Started) return kErrorFileNotFound;
    if (!run.Succeeded()) return kErrorBadNetPath;
    std::optional<std::string> table = NbtstatFromNmblookup(run.Output);
    if (!table) return kErrorBadNetPath;
    text = std::move(*table);
    return 0;
  }

 private:
  const std::string program_;
};

}  // namespace

std::shared_ptr<TNameTableBackend> NmblookupNameTableBackend(std::string program) {
  return std::make_shared<TNmblookupNameTable>(std::move(program));
}

std::shared_ptr<TNameTableBackend> SystemNameTableBackend() {
  return NmblookupNameTableBackend(kNmblookupProgram);
}

}  // namespace quenlar
