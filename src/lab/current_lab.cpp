#include "lab/current_lab.h"

#include <cstdlib>
#include <exception>
#include <mutex>

#include "lab/lab_loader.h"

namespace quenlar {

namespace {

struct TLabCache {
  std::mutex mutex;
  bool loaded = false;
  std::filesystem::path directory;
  std::shared_ptr<const TLab> lab;
  std::exception_ptr error;  // a faulty lab is not read again on every call
};

TLabCache& Cache() {
  static TLabCache cache;
  return cache;
}

std::string_view WithoutUncPrefix(std::string_view name) {
  while (!name.empty() && name.front() == '\\') name.remove_prefix(1);
  return name;
}

}  // namespace

std::filesystem::path LabDirectory() {
  const char* value = std::getenv(kLabDirVariable);
  return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

std::shared_ptr<const TLab> CurrentLab() {
  std::filesystem::path directory = LabDirectory();
  TLabCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  if (!cache.loaded || cache.directory != directory) {
    cache.loaded = true;
    cache.directory = directory;
    cache.lab.reset();
    cache.error = nullptr;
    try {
      cache.lab = directory.empty() ? std::make_shared<const TLab>()
                                    : std::make_shared<const TLab>(LoadLab(directory));
    } catch (...) {
      cache.error = std::current_exception();
    }
  }
  if (cache.error) std::rethrow_exception(cache.error);
  return cache.lab;
}

std::shared_ptr<const TLabHost> FindLabHost(std::string_view name) {
  std::shared_ptr<const TLab> lab = CurrentLab();
  const std::string_view bare = WithoutUncPrefix(name);
  const TLabHost* host = lab->FindHost(bare);
  // Windows takes a server's dotted address wherever it takes its name.
  if (host == nullptr) host = lab->FindHostByAddress(bare);
  return host != nullptr ? std::shared_ptr<const TLabHost>(lab, host) : nullptr;
}

std::shared_ptr<const TLabHost> FindOnlineLabHost(std::string_view name) {
  auto host = FindLabHost(name);
  return host != nullptr && host->online ? host : nullptr;
}

std::shared_ptr<const TLabHost> FindLabHostByAddress(std::uint32_t address) {
  std::shared_ptr<const TLab> lab = CurrentLab();
  const TLabHost* host = lab->FindHostByAddress(address);
  return host != nullptr ? std::shared_ptr<const TLabHost>(lab, host) : nullptr;
}

void ResetCurrentLab() {
  TLabCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.loaded = false;
  cache.lab.reset();
  cache.error = nullptr;
}

}  // namespace quenlar
