#pragma once
// The lab of a folder on the lab route, with the real lab backends, for the life of the object;
// the table it replaced comes back when it ends.
#include <filesystem>
#include <memory>

#include "lab/lab_backends.h"
#include "platform/system/process_context.h"
#include "scoped_context.h"

namespace quenlar {

class TScopedLab {
 public:
  explicit TScopedLab(const std::filesystem::path& directory)
      : network_(std::make_shared<TLabNetwork>(directory)),
        scope_([this](TBackendTable& table) { table = WithLab(std::move(table), network_); }),
        table_(CurrentBackends()) {}

  const std::shared_ptr<TLabNetwork>& Network() const { return network_; }
  // The lab's backends, one per facility.
  const TRouteBackends& Route() const { return table_->lab; }

 private:
  std::shared_ptr<TLabNetwork> network_;
  TScopedBackends scope_;
  std::shared_ptr<const TBackendTable> table_;
};

}  // namespace quenlar
