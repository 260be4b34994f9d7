/*
 * Answers which directory server serves a DNS domain, using the current lab snapshot and what its
 * running servers recorded in the run folder.
 */
#include "lab/lab_directory_backend.h"

#include "lab/lab_run_folder.h"
#include "lab/lab_text.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

class TLabDirectoryServer final : public TDirectoryServerBackend {
 public:
  explicit TLabDirectoryServer(std::shared_ptr<TLabNetwork> lab) : lab_(std::move(lab)) {}

  std::string ServerFor(const std::string& dnsDomain) override {
    // An empty DNS domain never names a lab domain.
    if (dnsDomain.empty()) return {};
    // Holding the shared snapshot keeps the domains alive for the whole loop.
    std::shared_ptr<const TLab> lab = lab_->Lab();
    for (const TLabDomain& domain : lab->Domains()) {
      if (domain.kind != TLabDomainKind::Domain || !SameText(domain.dnsName, dnsDomain)) continue;
      std::string recorded = ReadLabDirectoryUri(lab_->Directory(), domain.name);
      if (!recorded.empty()) return recorded;
      const TLabHost* controller = lab->FindHost(domain.controller);
      if (controller == nullptr) return {};
      return "ldap://" + FormatLabAddress(controller->address) + ":389";
    }
    return {};
  }

 private:
  std::shared_ptr<TLabNetwork> lab_;
};

}  // namespace

std::shared_ptr<TDirectoryServerBackend> LabDirectoryServerBackend(
    std::shared_ptr<TLabNetwork> lab) {
  return std::make_shared<TLabDirectoryServer>(std::move(lab));
}

}  // namespace quenlar
