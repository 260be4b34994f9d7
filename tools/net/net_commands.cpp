/*
 * Carries out quenlar-net's commands. RunNetCommand finds the command named by the first argument
 * in a fixed table, checks how many arguments follow, and hands the rest to a handler. Each
 * handler writes results to out and failures to err. Handlers call the platform's resolver, ICMP,
 * ARP, NetBIOS, server, directory, service-manager, WMI, discovery, collection and mailslot
 * layers. They return 0 on success, 1 on failure and 2 for a usage problem. Failures with a
 * numeric code are printed as "error CODE: text" through Fail, and outside text passes through
 * Shown before printing.
 */
#include "net_commands.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>

#include "collect/collection_manager.h"
#include "collect/wmi/wmi_exception.h"
#include "discovery/ads_error_text.h"
#include "discovery/computer_discovery.h"
#include "discovery/directory_query.h"
#include "inventory/machine_info_conversions.h"
#include "inventory/machine_info_text.h"
#include "logging/log_event.h"
#include "platform/directory/winnt_container.h"
#include "platform/mailslot/mailslot_client.h"
#include "platform/mailslot/mailslot_error.h"
#include "platform/mailslot/mailslot_ports.h"
#include "platform/mailslot/mailslot_server.h"
#include "platform/netapi/local_server.h"
#include "platform/netapi/net_server.h"
#include "platform/network/arp_table.h"
#include "platform/network/icmp_echo.h"
#include "platform/network/ip_status_name.h"
#include "platform/network/ipv4_address.h"
#include "platform/network/name_resolver.h"
#include "platform/network/name_table.h"
#include "platform/routing/computer_route.h"
#include "platform/services/service_manager.h"
#include "platform/system/computer_name.h"
#include "platform/wmi/wmi_services.h"
#include "util/display_text.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

using TArgs = std::vector<std::string>;

// Always ten characters, e.g. 0x1003 gives "0x00001003", which fits the 16-byte buffer with its
// terminator.
std::string Hex8(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Every text printed that came from the command line, a lab, a file or another computer goes
// through Shown, so a terminal never obeys control characters in it.
std::string Shown(std::string_view text) {
  return EscapeControlChars(text);
}

// Always returns 1, so a handler can end with return Fail(...). The code is printed in decimal.
int Fail(std::ostream& err, int code, const std::string& text) {
  err << "error " << code << ": " << text << "\n";
  return 1;
}

// Maps the resolver's error constants to their Winsock names. Any other code, 0 included, gives
// "unknown".
const char* ResolveErrorName(int code) {
  switch (code) {
    case resolve_error::kNetDown:
      return "WSAENETDOWN";
    case resolve_error::kHostNotFound:
      return "WSAHOST_NOT_FOUND";
    case resolve_error::kTryAgain:
      return "WSATRY_AGAIN";
    case resolve_error::kNoRecovery:
      return "WSANO_RECOVERY";
    case resolve_error::kNoData:
      return "WSANO_DATA";
    default:
      return "unknown";
  }
}

// The first address of a name, as the probe's callers use it.
bool ResolveFirst(const std::string& name, std::uint32_t& address, std::ostream& err) {
  // A result with no addresses counts as failure even with error 0, which is reported as "error 0:
  // unknown: NAME".
  TResolveResult result = ResolveHostName(name);
  if (result.error != 0 || result.addresses.empty()) {
    Fail(err, result.error, std::string(ResolveErrorName(result.error)) + ": " + Shown(name));
    return false;
  }
  address = result.addresses.front();
  return true;
}

int Resolve(const TArgs& args, std::ostream& out, std::ostream& err) {
  // Unlike ResolveFirst, a clean result with no addresses prints nothing and exits with 0.
  TResolveResult result = ResolveHostName(args[0]);
  if (result.error != 0) {
    return Fail(err, result.error,
                std::string(ResolveErrorName(result.error)) + ": " + Shown(args[0]));
  }
  for (std::uint32_t address : result.addresses) out << FormatIPv4(address) << "\n";
  return 0;
}

int Ping(const TArgs& args, std::ostream& out, std::ostream& err) {
  int timeout = 1000;
  int count = 1;
  // Options come in pairs after the name, so i steps by 2. A missing or non-numeric value becomes
  // -1 and gets the usage text. For example, "ping HOST -n 3" sets count to 3, and a repeated
  // option overrides the earlier one.
  for (std::size_t i = 1; i < args.size(); i += 2) {
    int value = i + 1 < args.size() ? StrToIntDef(args[i + 1], -1) : -1;
    if (args[i] == "-w" && value > 0 && value <= 60000) {
      timeout = value;
    } else if (args[i] == "-n" && value > 0 && value <= 1000) {
      count = value;
    } else {
      PrintNetUsage(err);
      return 2;
    }
  }
  std::uint32_t address = 0;
  // Resolution comes after the option checks, so a bad option fails without any network call.
  if (!ResolveFirst(args[0], address, err)) return 1;
  int answered = 0;
  for (int i = 0; i < count; ++i) {
    TEchoReply reply;
    // A nonzero return ends the whole command at once, even after earlier replies, and its code is
    // passed to strerror. A reply with any other status is printed by its name alone.
    if (int code = SendIcmpEcho(address, "ABCDEFGH", static_cast<std::uint32_t>(timeout), reply)) {
      return Fail(err, code, "no ICMP socket: " + std::string(std::strerror(code)));
    }
    out << FormatIPv4(address) << ": " << IpStatusName(reply.status);
    if (reply.status == ip_status::kSuccess) {
      ++answered;
      out << " from " << FormatIPv4(reply.address) << " bytes=" << reply.dataSize
          << " time=" << reply.roundTripMs << "ms";
    }
    out << "\n";
  }
  // For example, three echoes with one reply exit with 0, and no reply at all exits with 1.
  return answered > 0 ? 0 : 1;
}

int Arp(const TArgs& args, std::ostream& out, std::ostream& err) {
  std::uint32_t address = 0;
  if (!ResolveFirst(args[0], address, err)) return 1;
  std::optional<std::uint64_t> mac = LookupHardwareAddress(address);
  // A missing table entry is reported under a fixed code, together with the resolved address.
  if (!mac) return Fail(err, 1168, "no hardware address known for " + FormatIPv4(address));
  out << FormatIPv4(address) << " " << MACToStr(static_cast<std::int64_t>(*mac)) << "\n";
  return 0;
}

// The NetBIOS name table as "nbtstat -a NAME" prints it.
int Nbtstat(const TArgs& args, std::ostream& out, std::ostream& err) {
  std::string text;
  if (int code = QueryNameTable(args[0], text)) return Fail(err, code, SystemErrorText(code));
  // Line breaks survive so the table keeps its layout, while other control characters are still
  // escaped.
  out << EscapeControlChars(text, /*keepLineBreaks=*/true);
  return 0;
}

// Prints one tab-separated line: name, platform id, major.minor version, type as eight hex digits,
// and comment. Only the two texts are escaped.
void PrintServer(const TServerInfo101& info, std::ostream& out) {
  out << Shown(info.name) << "\t" << info.platformId << "\t" << info.versionMajor << "."
      << info.versionMinor << "\t" << Hex8(info.type) << "\t" << Shown(info.comment) << "\n";
}

int ServerInfo(const TArgs& args, std::ostream& out, std::ostream& err) {
  TServerInfo101 info;
  if (int code = NetServerGetInfo101(args[0], info)) return Fail(err, code, SystemErrorText(code));
  PrintServer(info, out);
  return 0;
}

int Browse(const TArgs& args, std::ostream& out, std::ostream& err) {
  std::vector<TServerInfo101> servers;
  // An empty domain asks for this computer's own browse list, and server_type::kAll asks for every
  // server type.
  if (int code = NetServerEnum101(args.empty() ? "" : args[0], server_type::kAll, servers)) {
    return Fail(err, code, SystemErrorText(code));
  }
  for (const TServerInfo101& info : servers) PrintServer(info, out);
  return 0;
}

// The computers of a WinNT container; a directory result reads "error 8007054B: <text>".
int WinNT(const TArgs& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> computers;
  // A nonzero result is a directory code whose text already leads with the code, so no separate
  // number is written.
  if (std::uint32_t result = EnumerateWinNTContainer(args[0], computers)) {
    err << "error " << AdsErrorText(result) << "\n";
    return 1;
  }
  for (const std::string& computer : computers) out << Shown(computer) << "\n";
  return 0;
}

int Disks(const TArgs& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> drives;
  if (int code = NetServerDiskEnum(args[0], drives)) return Fail(err, code, SystemErrorText(code));
  for (const std::string& drive : drives) out << Shown(drive) << "\n";
  return 0;
}

// States 1 to 7 map to index state - 1, so 4 gives "Running". A state of 0 or anything above 7
// gives "Unknown".
const char* StateName(std::uint32_t state) {
  static const char* const names[] = {"Stopped", "Start Pending",    "Stop Pending",
                                      "Running", "Continue Pending", "Pause Pending",
                                      "Paused"};
  return state >= 1 && state <= 7 ? names[state - 1] : "Unknown";
}

int Service(const TArgs& args, std::ostream& out, std::ostream& err) {
  int code = 0;
  // On failure, Open returns null and sets code. The manager closes when the unique_ptr leaves
  // scope on any return.
  std::unique_ptr<TServiceManager> manager = TServiceManager::Open(args[0], code);
  if (!manager) return Fail(err, code, SystemErrorText(code));
  TServiceStatus status;
  if ((code = manager->QueryStatus(args[1], status)) != 0) {
    return Fail(err, code, SystemErrorText(code));
  }
  out << Shown(args[1]) << ": " << StateName(status.currentState) << "\n";
  return 0;
}

std::string ValueText(const TWmiValue& value) {
  // Null is tested before array, so a null array prints "(null)". Arrays recurse, e.g. items 1 and
  // 2 print "{1, 2}", and nested arrays nest their braces. Only text values pass through Shown.
  if (value.IsNull) return "(null)";
  if (value.IsArray) {
    std::string text = "{";
    for (std::size_t i = 0; i < value.Items.size(); ++i) {
      text += (i > 0 ? ", " : "") + ValueText(value.Items[i]);
    }
    return text + "}";
  }
  if (value.Type == TCimType::Boolean) return value.Bool ? "TRUE" : "FALSE";
  if (value.Type == TCimType::Real32 || value.Type == TCimType::Real64) {
    return FloatToStrG(value.Real);
  }
  return IsIntegerCimType(value.Type) ? std::to_string(value.Int) : Shown(value.Text);
}

// Only WMI errors are reported here; any other exception goes up to the caller. A blank line
// separates instances, and each instance lists its properties indented by two spaces.
int Wql(const TArgs& args, std::ostream& out, std::ostream& err) {
  TWmiConnectParams params;
  params.MachineName = args[0];
  try {
    std::unique_ptr<TWmiServices> services = ConnectWmiServices(params);
    bool first = true;
    for (const TWmiObject& object : services->ExecQuery(args[1])) {
      if (!first) out << "\n";
      first = false;
      out << "instance of " << Shown(object.ClassName) << "\n";
      for (const TWmiProperty& property : object.Properties) {
        out << "  " << Shown(property.Name) << " = " << ValueText(property.Value) << "\n";
      }
    }
  } catch (const EWbemError& error) {
    // The text leads with its own code: "80041017: Invalid query".
    err << "error " << WbemErrorText(error.Code()) << "\n";
    return 1;
  }
  return 0;
}

int Ldap(const TArgs& args, std::ostream& out, std::ostream& err) {
  TStringList names;
  try {
    DirectoryQueryComputers(args[0], names);
  } catch (const EDirectoryError& error) {
    err << "error: " << Shown(error.what()) << "\n";  // the text leads with its own code
    return 1;
  }
  for (const std::string& name : names) out << Shown(name) << "\n";
  return 0;
}

// Discovery as the probe runs it: its log lines first, then the names found.
int Discover(const TArgs& args, std::ostream& out, std::ostream& err) {
  // --adsi may appear anywhere, and everything else is a source. So "discover --adsi" alone passes
  // the table's minimum of one argument yet fails here for want of a source.
  bool useADSI = false;
  TStringList sources;
  for (const std::string& arg : args) {
    if (arg == "--adsi") {
      useADSI = true;
    } else {
      sources.Add(arg);
    }
  }
  if (sources.Empty()) return Fail(err, 87, "no discovery source given");
  TStringList discovered;
  GetAllComputers(
      sources, useADSI, discovered,
      [&out](const std::string& msg, int level, const std::string&, const std::string&) {
        // Each log line is written as "[level] message", and the callback's last two arguments are
        // ignored.
        out << "[" << level << "] " << Shown(msg) << "\n";
      });
  for (const std::string& name : discovered) out << Shown(name) << "\n";
  return 0;
}

// The collection of one computer as a worker runs it: the access check this computer's kind
// uses, the steps, then the record; the manager's lines first. Fails when Connect or a step does.
int Collect(const TArgs& args, std::ostream& out, std::ostream& err) {
  // The first bare argument is the computer, and the flags may come in any order. The table's
  // maximum of three is therefore the name plus both flags.
  std::string name;
  bool userOnly = false;
  bool software = false;
  for (const std::string& arg : args) {
    if (arg == "--user-only") {
      userOnly = true;
    } else if (arg == "--software") {
      software = true;
    } else if (name.empty()) {
      name = arg;
    } else {
      return Fail(err, 87, "more than one computer: " + Shown(arg));
    }
  }
  if (name.empty()) return Fail(err, 87, "no computer given");
  TCollectionManager manager;
  manager.LogEvent = [&out](const std::string& msg, int level, const std::string& procName,
                            const std::string&) {
    out << "[" << level << "] " << procName << " : " << Shown(msg) << "\n";
  };
  // The worker enables the check of the system it runs on: the administrative share before
  // version 6, the service manager from it on.
  if (LocalServerInfo101().versionMajor < 6) {
    manager.CheckAccessAdminShare = true;
  } else {
    manager.CheckAccessServiceManager = true;
  }
  int status = 0;
  try {
    // A refused access check returns before Disconnect and prints no record.
    if (!manager.Connect(name, true, "", "", "")) {
      err << "error: " << Shown(name) << " did not pass the access check\n";
      return 1;
    }
    if (userOnly) {
      manager.GetUserOnly();
    } else {
      manager.GetMachineInfo();
      // The software step needs the product name and major version found by GetMachineInfo, so it
      // reads the record only after that step. --user-only skips it.
      if (software) {
        TMachineInfoRec_QS2 rec = manager.MachineInfoRec();
        manager.GetSoftwareInfo(rec.OSProductName, rec.VersionMajor);
      }
    }
  } catch (const std::exception& error) {
    // A failed step sets status 1 but does not return, so the connection still closes and the
    // record gathered so far is still printed.
    err << "error: " << Shown(DescribeException(error)) << "\n";
    status = 1;
  }
  // Runs whether or not a step threw, and the record is read only after it.
  manager.Disconnect();
  TMachineInfoRec_QS2 rec = manager.MachineInfoRec();
  for (const auto& [field, value] : MachineInfoFields(rec)) {
    out << field << " = " << Shown(value) << "\n";
  }
  if (software && !userOnly) {
    out << "SoftwareList:\n";
    TStringList titles;
    // SetText splits the list into one title per line.
    titles.SetText(rec.SoftwareList);
    for (const std::string& title : titles) out << Shown(title) << "\n";
  }
  return status;
}

// Asks the name server of SERVER ("." this computer, or a computer name) for
// its name: the replies mailslot is read before the request goes out, so no answer is missed,
// and every name that answers within one second is printed.
int NameServerQuery(const TArgs& args, std::ostream& out, std::ostream& err) {
  // The one-second window counts from the moment the request is sent and covers all answers
  // together.
  constexpr std::chrono::milliseconds kAnswerTime{1000};
  const std::string server = args.empty() ? "." : args[0];
  TMailslotServer replies;
  TMailslotClient request;
  request.SetMailslotName(std::string(kNameServerClientsMailslot));
  if (server == ".") {
    request.SetReceiver(rcLocalComputer);
  } else {
    request.SetReceiver(rcDomainOrComputer);
    request.SetReceiverName(server);
  }
  int answered = 0;
  try {
    replies.SetReceiveBroadcasts(true);
    replies.SetMailslotName(std::string(kNameServerServersMailslot));
    // The request carries this computer's name with a terminating NUL; if the name is unknown,
    // only the NUL is sent.
    std::string text = GetLocalComputerName().value_or("");
    text.push_back('\0');
    request.Write(text.data(), text.size());
    std::vector<char> buffer(kLargestMailslotMessage);
    // The remaining time is recomputed on each pass, so many answers cannot stretch the wait past
    // one second. A wait that times out ends the loop.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !replies.WaitForMessage(static_cast<int>(left.count()))) break;
      // Read returns the length of one message, and a trailing NUL is dropped before printing.
      std::string name(buffer.data(), replies.Read(buffer.data(), buffer.size()));
      if (!name.empty() && name.back() == '\0') name.pop_back();
      out << Shown(name) << "\n";
      ++answered;
    }
  } catch (const EMailslotError& error) {
    err << "error: " << Shown(error.Describe()) << "\n";
    return 1;
  }
  // Silence counts as a failure, and the message names the mailslot path the request went to.
  if (answered == 0) {
    err << "error: no name server answered at " << Shown(request.Path()) << " within "
        << kAnswerTime.count() << " ms\n";
    return 1;
  }
  return 0;
}

// minArgs and maxArgs bound, inclusively, the number of arguments after the command name, and run
// is the handler that receives them.
struct TCommand {
  std::size_t minArgs, maxArgs;
  std::function<int(const TArgs&, std::ostream&, std::ostream&)> run;
};

}  // namespace

// Always written to err, including for unknown commands.
void PrintNetUsage(std::ostream& err) {
  err << "usage: quenlar-net COMMAND ...\n"
         "  resolve NAME                 the addresses of a computer name\n"
         "  ping NAME [-w MS] [-n COUNT] ICMP echoes (default one, 1000 ms)\n"
         "  arp NAME                     the hardware address behind its address\n"
         "  nbtstat NAME                 the NetBIOS name table, as \"nbtstat -a NAME\" prints "
         "it\n"
         "  server-info NAME             server information (name, platform, version, type, "
         "comment)\n"
         "  browse [DOMAIN]              the browse list of a domain (default: this computer's)\n"
         "  winnt NAME                   the computers of a domain or workgroup's WinNT container\n"
         "  ldap PATH                    the computers below an LDAP path "
         "(LDAP://[host[:port]/]DN)\n"
         "  collect NAME [--user-only] [--software]\n"
         "                               collects a computer as a worker does: the manager's "
         "lines, then the record\n"
         "  discover [--adsi] SOURCE...  discovery over sources as the probe runs it (--adsi: "
         "WinNT containers for plain names)\n"
         "  disks NAME                   the drive names of a server\n"
         "  service NAME SERVICE         the state of a service\n"
         "  wql NAME QUERY               a WQL query in the computer's root\\cimv2\n"
         "  nameserver-query [SERVER]    the names the daemon's name server of SERVER (\".\", "
         "this computer, by default) answers within one second\n"
         "QUENLAR_LAB_DIR names the lab whose hosts answer; \".\" is this computer.\n";
}

int RunNetCommand(const TArgs& args, std::ostream& out, std::ostream& err) {
  // Built once on the first call. Lookup is by exact, case-sensitive command name.
  static const std::map<std::string, TCommand> commands{
      {"resolve", {1, 1, Resolve}}, {"ping", {1, 5, Ping}},
      {"arp", {1, 1, Arp}},         {"server-info", {1, 1, ServerInfo}},
      {"browse", {0, 1, Browse}},   {"disks", {1, 1, Disks}},
      {"service", {2, 2, Service}}, {"wql", {2, 2, Wql}},
      {"winnt", {1, 1, WinNT}},     {"ldap", {1, 1, Ldap}},
      {"nbtstat", {1, 1, Nbtstat}}, {"discover", {1, 64, Discover}},
      {"collect", {1, 3, Collect}}, {"nameserver-query", {0, 1, NameServerQuery}}};
  auto command = args.empty() ? commands.end() : commands.find(args[0]);
  // The end check short-circuits, so args.size() - 1 is never computed on empty args. For example,
  // "service HOST" has one argument against a minimum of two, so it gets the usage text and exit
  // code 2.
  if (command == commands.end() || args.size() - 1 < command->second.minArgs ||
      args.size() - 1 > command->second.maxArgs) {
    PrintNetUsage(err);
    return 2;
  }
  // The handler sees the arguments without the command name, so its args[0] is the first operand.
  return command->second.run(TArgs(args.begin() + 1, args.end()), out, err);
}

}  // namespace quenlar
