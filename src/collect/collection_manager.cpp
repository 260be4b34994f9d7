/*
 * Collects inventory for one remote machine into a single record, rec_, together with a software
 * list. The manager owns a WMI connection and a query bound to it for its whole life. Connect must
 * come first: it stores the credentials, resets the record, runs whichever access checks are
 * enabled (each logs and throws through AccessFailed when it fails), and, when asked, opens WMI
 * and records whether it connected in useWMI_. GetMachineInfo, GetUserOnly and GetSoftwareInfo
 * then fill the record either through WMI steps or through the non-WMI steps, passing a target
 * built from the machine name, the record and LogEvent. Each of them logs and rethrows any
 * exception.
 */
#include "collect/collection_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

#include "collect/steps/nonwmi_steps.h"
#include "collect/steps/software_steps.h"
#include "collect/steps/wmi_role_bits.h"
#include "collect/steps/wmi_steps.h"
#include "collect/wmi/wmi_connection.h"
#include "collect/wmi/wmi_query.h"
#include "inventory/machine_info_conversions.h"
#include "platform/files/local_path.h"
#include "platform/registry/registry.h"
#include "platform/services/service_manager.h"
#include "platform/system/system_error_text.h"
#include "util/exception.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr const char* kConnect = "TCollectionManager.Connect";
// These codes stand for the open failures that OpenForExistence reports, and are handed on to
// SystemErrorText.
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorAccessDenied = 5;

// The x64 markers are tested before IA64, and any ID string with neither falls back to x86. For
// example, "AMD64 Family 23" gives kCPUArchitectureX64.
std::uint8_t ArchitectureOf(const std::string& idString) {
  for (const char* x64 : {"EM64T", "INTEL64", "AMD64"}) {
    if (ContainsText(idString, x64)) return kCPUArchitectureX64;
  }
  if (ContainsText(idString, "IA64")) return kCPUArchitectureItanium;
  return kCPUArchitectureX86;
}

// Strips leading backslashes, so "\\\\HOST" becomes "HOST". A name made only of backslashes gives
// an empty string.
std::string BareName(const std::string& name) {
  std::size_t start = name.find_first_not_of('\\');
  return start == std::string::npos ? std::string() : name.substr(start);
}

// Opening a share's folder for existence, as a file open reports its failure.
int OpenForExistence(const std::string& path) {
  try {
    std::filesystem::path local = ToLocalPath(path);
    int fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES || errno == EPERM ? kErrorAccessDenied : kErrorFileNotFound;
    ::close(fd);
    return 0;
  } catch (const EPathError& error) {
    return error.Code();
  }
}

}  // namespace

// The query is bound to the connection it shares, so the connection must outlive it. The
// destructor keeps that order by closing the query first.
TCollectionManager::TCollectionManager()
    : connection_(std::make_unique<TWmiConnection>()), query_(std::make_unique<TWmiQuery>()) {
  query_->SetConnection(connection_.get());
}

TCollectionManager::~TCollectionManager() {
  query_->Close();
  connection_->Close();
}

bool TCollectionManager::ConnectedWMI() const {
  return connection_->Connected();
}

const std::string& TCollectionManager::MachineName() const {
  return connection_->MachineName();
}

void TCollectionManager::DoLog(const std::string& Msg, int Level, const std::string& ProcName,
                               const std::string& ComputerName) const {
  // With no LogEvent set, messages are dropped.
  if (LogEvent) LogEvent(Msg, Level, ProcName, ComputerName);
}

TCollectionTarget TCollectionManager::Target() {
  return TCollectionTarget{machineName_, rec_, LogEvent};
}

bool TCollectionManager::Connect(const std::string& MachineName, bool TryWMI,
                                 const std::string& UserName, const std::string& Authority,
                                 const std::string& Password) {
  // The record is reset on every Connect so that nothing carries over from the previous machine.
  // ComputerName keeps the name as given, while the checks use it without leading backslashes.
  machineName_ = MachineName;
  userName_ = UserName;
  authority_ = Authority;
  password_ = Password;
  rec_ = TMachineInfoRec_QS2{};
  rec_.ComputerName = MachineName;

  try {
    if (CheckAccessAdminShare) AccessCheckAdminShare(BareName(MachineName));
    if (CheckAccessReg) AccessCheckRegistry(BareName(MachineName));
    if (CheckAccessServiceManager) AccessCheckServiceManager(BareName(MachineName));
  } catch (const std::exception&) {
    return false;  // the check has reported it
  }

  DoLog(std::string("Try WMI = ") + (TryWMI ? "True" : "False"), log_level::kDebug, kConnect,
        MachineName);
  if (!TryWMI) return true;

  // Both are closed before the new machine and credentials are set, so an earlier session is never
  // reused.
  query_->Close();
  connection_->Close();
  connection_->SetMachineName(MachineName);
  connection_->GetCredentials().SetUserName(UserName);
  connection_->GetCredentials().SetPassword(Password);
  connection_->GetCredentials().SetAuthority(Authority);
  try {
    connection_->Open();
    // useWMI_ follows whether Open really connected. The record is marked online only in that
    // case.
    useWMI_ = connection_->Connected();
    if (useWMI_) {
      rec_.IsOnline = true;
      rec_.LastOnline = Now();
    }
  } catch (const std::exception& error) {
    useWMI_ = connection_->Connected();
    DoLog(DescribeException(error), log_level::kDebug, kConnect, MachineName);
    throw;
  }
  DoLog(std::string("Use WMI = ") + (useWMI_ ? "True" : "False"), log_level::kDebug, kConnect,
        MachineName);
  return true;
}

// Clears the credentials and turns off WMI, but keeps rec_ so the collected record can still be
// read.
void TCollectionManager::Disconnect() {
  query_->Close();
  connection_->Close();
  useWMI_ = false;
  machineName_.clear();
  userName_.clear();
  authority_.clear();
  password_.clear();
}

// Always throws after logging a warning. For example, code 5 gives "TCollectionManager.<check> :
// System Error : 5 \"<text>\"".
void TCollectionManager::AccessFailed(const std::string& check, const std::string& name, int code) {
  const std::string procName = "TCollectionManager." + check;
  const std::string quoted = "\"" + SystemErrorText(code) + "\"";
  DoLog("Access Failed : " + std::to_string(code) + " " + quoted, log_level::kWarning, procName,
        name);
  throw Exception(procName + " : System Error : " + std::to_string(code) + " " + quoted);
}

void TCollectionManager::AccessCheckAdminShare(const std::string& Name) {
  // Builds the UNC path of the admin share, for example \\HOST\admin$ for HOST. Any nonzero code
  // is a failure.
  if (int code = OpenForExistence("\\\\" + Name + "\\admin$")) {
    AccessFailed("AccessCheckAdminShare", Name, code);
  }
  DoLog("AccessCheckAdminShare : Success", log_level::kDebug,
        "TCollectionManager.AccessCheckAdminShare", Name);
}

void TCollectionManager::AccessCheckRegistry(const std::string& Name) {
  TRegistry registry(TRootKey::LocalMachine);
  if (!registry.RegistryConnect(Name)) {
    AccessFailed("AccessCheckRegistry", Name, registry.LastError());
  }
  registry.CloseKey();
  DoLog("AccessCheckRegistry : Success", log_level::kDebug,
        "TCollectionManager.AccessCheckRegistry", Name);
}

void TCollectionManager::AccessCheckServiceManager(const std::string& Name) {
  int code = 0;
  std::unique_ptr<TServiceManager> manager = TServiceManager::Open(Name, code);
  if (manager == nullptr) AccessFailed("AccessCheckServiceManager", Name, code);
  DoLog("AccessCheckServiceManager : Success", log_level::kDebug,
        "TCollectionManager.AccessCheckServiceManager", Name);
}

// The order matters. The CPU architecture needs the CPUs filled by WMI_Processor, and the role
// bits from the earlier steps decide whether services are queried. Non-server machines have their
// DNS, DHCP, WINS and cluster flags cleared. A cluster gets its cluster details, while any other
// machine has its virtual flag set from its model. A virtual machine then has its chassis type
// overridden.
void TCollectionManager::MachineStepsWMI() {
  TCollectionTarget target = Target();
  WMI_OperatingSystem(*query_, target);
  WMI_ComputerSystem(*query_, target);
  WMI_OSProduct(*query_, target);
  WMI_SystemEnclosure(*query_, target);
  WMI_Network(*query_, target);
  WMI_Processor(*query_, target);
  WMI_LogicalDisk(*query_, target);
  if (!rec_.CPUs.empty()) rec_.CPUAchitecture = ArchitectureOf(rec_.CPUs.front().IDString);
  if (IsServerRoleBits(rec_.sv101Type)) {
    WMI_Services(*query_, target);
  } else {
    rec_.IsDNSServer = false;
    rec_.IsDHCPServer = false;
    rec_.IsWinsServer = false;
    rec_.CluIsCluster = false;
  }
  if (rec_.CluIsCluster) {
    NonWMI_ClusterInfo(target);
  } else {
    rec_.CluIsVirtual = IsVirtualModel(rec_.Model);
  }
  if (rec_.CluIsVirtual) rec_.ChassisType = kChassisVirtualMachine;
}

void TCollectionManager::GetMachineInfo() {
  try {
    if (useWMI_) {
      MachineStepsWMI();
    } else {
      TCollectionTarget target = Target();
      NonWMI_MachineInfo(target);
    }
    // Both timestamps are set only when every step succeeded.
    rec_.LastUserUpdate = Now();
    rec_.LastHWUpdate = Now();
  } catch (const std::exception& error) {
    DoLog(DescribeException(error), log_level::kDebug, "TCollectionManager.GetMachineInfo",
          machineName_);
    throw;
  }
}

void TCollectionManager::GetUserOnly() {
  try {
    TCollectionTarget target = Target();
    if (useWMI_) {
      WMI_UserOnly(*query_, target);
    } else {
      NonWMI_User(target);
    }
    rec_.LastUserUpdate = Now();
  } catch (const std::exception& error) {
    DoLog(DescribeException(error), log_level::kDebug, "TCollectionManager.GetUserOnly",
          machineName_);
    throw;
  }
}

void TCollectionManager::GetSoftwareInfo(const std::string& ExtraTitle,
                                         std::int32_t OSMajorVersion) {
  try {
    // Cleared first, so a failed pass leaves an empty list rather than the previous machine's
    // software.
    rec_.SoftwareList.clear();
    software_.Clear();
    TCollectionTarget target = Target();
    // Windows before version 6 is always read through the remote registry.
    if (useWMI_ && OSMajorVersion > 5) {
      WMI_Software(*query_, ExtraTitle, software_, target);
    } else {
      NonWMI_Software(ExtraTitle, software_, target);
    }
    rec_.SoftwareList = SoftwareListText(software_);
    rec_.LastSWUpdate = Now();
  } catch (const std::exception& error) {
    DoLog(DescribeException(error), log_level::kDebug, "TCollectionManager.GetSoftwareInfo",
          machineName_);
    throw;
  }
}

}  // namespace quenlar
