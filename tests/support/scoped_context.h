#pragma once
// Tests set the process context, never the real machine's. Each scope installs a changed copy
// of the installed context and puts the one it replaced back when it ends; scopes nest (end
// them in reverse order, as members and locals do).
//
//   TScopedSettings unc([&](TProcessSettings& s) { s.uncRoot = mounts.Path(); });
//   TScopedBackends lab([&](TBackendTable& t) { t.lab.netServer = fake; });
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/system/process_context.h"

namespace quenlar {

class TScopedProcessContext {
 public:
  explicit TScopedProcessContext(const std::function<void(TProcessContext&)>& change)
      : saved_(ProcessContext()) {
    TProcessContext context = *saved_;
    change(context);
    SetProcessContext(std::move(context));
  }
  ~TScopedProcessContext() { SetProcessContext(*saved_); }
  TScopedProcessContext(const TScopedProcessContext&) = delete;
  TScopedProcessContext& operator=(const TScopedProcessContext&) = delete;

 private:
  std::shared_ptr<const TProcessContext> saved_;
};

class TScopedSettings : public TScopedProcessContext {
 public:
  explicit TScopedSettings(const std::function<void(TProcessSettings&)>& change)
      : TScopedProcessContext([&](TProcessContext& context) { change(context.settings); }) {}
};

// Changes a copy of the installed backend table: a test double replaces the one backend its
// test is about.
class TScopedBackends : public TScopedProcessContext {
 public:
  explicit TScopedBackends(const std::function<void(TBackendTable&)>& change)
      : TScopedProcessContext([&](TProcessContext& context) {
          TBackendTable table = *context.backends;
          change(table);
          context.backends = std::make_shared<const TBackendTable>(std::move(table));
        }) {}
};

// Reads the setting of one environment variable into the installed context again, as a
// program started with the environment as it is now would have it; other variables are
// ignored.
inline void RereadProcessSetting(std::string_view variable) {
  TProcessSettings fresh = ReadProcessSettings();
  TProcessContext context = *ProcessContext();
  if (variable == kMachineRootVariable) {
    context.settings.machineRoot = fresh.machineRoot;
  } else if (variable == kLabDirVariable) {
    context.settings.labDirectory = fresh.labDirectory;
  } else if (variable == kNameLookupVariable) {
    context.settings.nameLookup = fresh.nameLookup;
  } else if (variable == kUncRootVariable) {
    context.settings.uncRoot = fresh.uncRoot;
  } else if (variable == kMailslotPortOffsetVariable || variable == kMailslotBroadcastVariable) {
    context.settings.mailslotPortOffset = fresh.mailslotPortOffset;
    context.settings.mailslotBroadcast = fresh.mailslotBroadcast;
    context.settings.mailslotSettingError = fresh.mailslotSettingError;
  } else {
    return;
  }
  SetProcessContext(std::move(context));
}

}  // namespace quenlar
