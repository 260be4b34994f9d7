#pragma once
// The collection manager: examines one computer at a time for one information worker. It connects
// to the computer (after the enabled access checks), runs the user step alone or the machine steps
// and the software step through WMI or through the remote registry and network functions, and
// keeps the machine-information record they fill. One manager per worker thread, never shared.
#include <memory>
#include <string>

#include "collect/collection_target.h"
#include "inventory/machine_info.h"
#include "logging/log_event.h"
#include "util/string_list.h"

namespace quenlar {

class TWmiConnection;
class TWmiQuery;

class TCollectionManager {
 public:
  TCollectionManager();
  ~TCollectionManager();
  TCollectionManager(const TCollectionManager&) = delete;
  TCollectionManager& operator=(const TCollectionManager&) = delete;

  bool ConnectedWMI() const;
  bool CheckAccessAdminShare = false;
  bool CheckAccessReg = false;
  bool CheckAccessServiceManager = false;
  const std::string& MachineName() const;
  TLogEvent LogEvent;
  TMachineInfoRec_QS2 MachineInfoRec() const { return rec_; }

  // True when the computer passed the enabled checks; raises when the WMI connection cannot be
  // opened (after reporting it).
  bool Connect(const std::string& MachineName, bool TryWMI, const std::string& UserName,
               const std::string& Authority, const std::string& Password);
  void Disconnect();
  void GetMachineInfo();
  void GetUserOnly();
  void GetSoftwareInfo(const std::string& ExtraTitle, std::int32_t OSMajorVersion);

  // Each returns normally on success; on failure reports "Access Failed : " + code + the quoted
  // system text at level 4 and raises.
  void AccessCheckAdminShare(const std::string& Name);
  void AccessCheckRegistry(const std::string& Name);
  void AccessCheckServiceManager(const std::string& Name);

 private:
  void DoLog(const std::string& Msg, int Level, const std::string& ProcName,
             const std::string& ComputerName) const;
  [[noreturn]] void AccessFailed(const std::string& check, const std::string& name, int code);
  TCollectionTarget Target();
  void MachineStepsWMI();

  std::string machineName_, userName_, password_, authority_;
  bool useWMI_ = false;
  std::unique_ptr<TWmiConnection> connection_;
  std::unique_ptr<TWmiQuery> query_;
  TStringList software_{true, TDuplicates::Ignore};
  TMachineInfoRec_QS2 rec_;
};

}  // namespace quenlar
