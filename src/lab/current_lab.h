#pragma once
// A lab network: the lab of one folder, loaded on first use and kept; threads share it. It is
// the roster of the lab route (which names and addresses are lab hosts), and the lab backends
// answer from it. Programs install the lab of their settings' folder (QUENLAR_LAB_DIR) with
// InstallLabBackends (lab_backends.h); without it there is no lab, and every computer other than
// this one answers as any other computer does.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#include "lab/lab.h"
#include "platform/routing/backend_table.h"
#include "platform/system/process_settings.h"

namespace quenlar {

class TLabNetwork final : public THostRoster {
 public:
  // An empty folder is an empty lab.
  explicit TLabNetwork(std::filesystem::path directory);

  const std::filesystem::path& Directory() const { return directory_; }

  // The loaded lab. A faulty lab raises its ELabError on every call until Reset.
  std::shared_ptr<const TLab> Lab();
  // A host of the lab, kept alive with its lab, or nullptr. Accepts "NAME" or "\\NAME", and
  // the host's dotted address in place of its name ("127.1.0.7", "\\127.1.0.7").
  std::shared_ptr<const TLabHost> FindHost(std::string_view name);
  std::shared_ptr<const TLabHost> FindHostByAddress(std::uint32_t address);
  // The host as a caller over the network finds it: nullptr when it is offline, since an
  // offline host is as unreachable as a computer that does not exist.
  std::shared_ptr<const TLabHost> FindOnlineHost(std::string_view name);
  // Forgets the loaded lab (or its error), so the next call reads the files again.
  void Reset();

  bool KnowsHost(const std::string& name) override { return FindHost(name) != nullptr; }
  bool KnowsAddress(std::uint32_t address) override {
    return FindHostByAddress(address) != nullptr;
  }

 private:
  const std::filesystem::path directory_;
  std::mutex mutex_;
  bool loaded_ = false;
  std::shared_ptr<const TLab> lab_;
  std::exception_ptr error_;  // a faulty lab is not read again on every call
};

// The lab network on the lab route of the installed backend table, or nullptr.
std::shared_ptr<TLabNetwork> InstalledLabNetwork();
// The lab of the installed lab network; an empty lab when none is installed.
std::shared_ptr<const TLab> CurrentLab();
// Forgets the installed lab network's loaded lab, so the next call reads the files again.
void ResetCurrentLab();

}  // namespace quenlar
