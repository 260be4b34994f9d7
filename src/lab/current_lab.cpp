/*
 * Loads the lab folder once and answers lookups from it. Lab runs under the mutex and keeps either
 * the loaded lab or the exception from the load. Every lookup goes through Lab, so a faulty lab
 * fails every lookup until Reset clears both. Hosts come back as aliasing shared_ptrs that own the
 * whole lab, so a host stays usable after Reset drops lab_.
 */
#include "lab/current_lab.h"

#include <exception>

#include "lab/lab_loader.h"
#include "platform/system/process_context.h"

namespace quenlar {

namespace {

// Removes any number of leading backslashes, so "\\NAME" and "NAME" find the same host.
std::string_view WithoutUncPrefix(std::string_view name) {
  while (!name.empty() && name.front() == '\\') name.remove_prefix(1);
  return name;
}

}  // namespace

TLabNetwork::TLabNetwork(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::shared_ptr<const TLab> TLabNetwork::Lab() {
  std::lock_guard lock(mutex_);
  if (!loaded_) {
    // This is set before the load runs, so a throwing load is not tried again; the caught error is
    // rethrown on this call and on each later one.
    loaded_ = true;
    try {
      lab_ = directory_.empty() ? std::make_shared<const TLab>()
                                : std::make_shared<const TLab>(LoadLab(directory_));
    } catch (...) {
      error_ = std::current_exception();
    }
  }
  if (error_) std::rethrow_exception(error_);
  return lab_;
}

std::shared_ptr<const TLabHost> TLabNetwork::FindHost(std::string_view name) {
  std::shared_ptr<const TLab> lab = Lab();
  const std::string_view bare = WithoutUncPrefix(name);
  const TLabHost* host = lab->FindHost(bare);
  // Windows takes a server's dotted address wherever it takes its name.
  if (host == nullptr) host = lab->FindHostByAddress(bare);
  return host != nullptr ? std::shared_ptr<const TLabHost>(lab, host) : nullptr;
}

std::shared_ptr<const TLabHost> TLabNetwork::FindOnlineHost(std::string_view name) {
  auto host = FindHost(name);
  return host != nullptr && host->online ? host : nullptr;
}

std::shared_ptr<const TLabHost> TLabNetwork::FindHostByAddress(std::uint32_t address) {
  std::shared_ptr<const TLab> lab = Lab();
  const TLabHost* host = lab->FindHostByAddress(address);
  return host != nullptr ? std::shared_ptr<const TLabHost>(lab, host) : nullptr;
}

void TLabNetwork::Reset() {
  std::lock_guard lock(mutex_);
  loaded_ = false;
  lab_.reset();
  error_ = nullptr;
}

std::shared_ptr<TLabNetwork> InstalledLabNetwork() {
  return std::dynamic_pointer_cast<TLabNetwork>(CurrentBackends()->labHosts);
}

std::shared_ptr<const TLab> CurrentLab() {
  if (std::shared_ptr<TLabNetwork> network = InstalledLabNetwork()) return network->Lab();
  // With no lab network installed there is nothing to load, so each call gets a fresh empty lab.
  return std::make_shared<const TLab>();
}

void ResetCurrentLab() {
  if (std::shared_ptr<TLabNetwork> network = InstalledLabNetwork()) network->Reset();
}

}  // namespace quenlar
