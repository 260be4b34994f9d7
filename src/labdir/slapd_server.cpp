/*
 * Runs a throw-away slapd whose configuration, database, pid file and log all live in one folder.
 * LoadSlapdDatabase must come first: it writes the schema and slapd.conf and fills a new database
 * with slapadd. StartSlapd then picks a port, starts slapd detached and polls until the new
 * process answers a search of the suffix and owns the listening socket. RunningSlapd finds the
 * process again through the pid file, and StopSlapd ends it.
 */
#include "labdir/slapd_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "lab/lab_directory_ldif.h"
#include "platform/directory/ldap_search.h"
#include "platform/process/detached_process.h"
#include "platform/process/execute_program.h"
#include "util/clock.h"

namespace quenlar {

namespace fs = std::filesystem;

namespace {

const std::string kSlapd = "/usr/sbin/slapd";
const std::string kSlapadd = "/usr/sbin/slapadd";
constexpr auto kStartLimit = std::chrono::seconds(15);
constexpr auto kStopGrace = std::chrono::seconds(5);

fs::path ConfigFile(const fs::path& folder) {
  return folder / "slapd.conf";
}
fs::path PidFile(const fs::path& folder) {
  return folder / "slapd.pid";
}
fs::path LogFile(const fs::path& folder) {
  return folder / "slapd.log";
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) throw ESlapdError("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The configuration: the mdb backend is a module; without a sizelimit line every search that
// is not the root DN's stops at 500 entries; everybody may read, as domain members may.
std::string ConfigText(const TSlapdSettings& settings) {
  const std::string folder = settings.folder.string();
  return "include /etc/ldap/schema/core.schema\n"
         "include /etc/ldap/schema/cosine.schema\n"
         "include /etc/ldap/schema/inetorgperson.schema\n"
         "include \"" +
         folder +
         "/lab.schema\"\n"
         "modulepath /usr/lib/ldap\n"
         "moduleload back_mdb\n"
         "pidfile \"" +
         folder +
         "/slapd.pid\"\n"
         "argsfile \"" +
         folder +
         "/slapd.args\"\n"
         "sizelimit " +
         settings.sizeLimit +
         "\n"
         "timelimit unlimited\n"
         "database mdb\n"
         "suffix \"" +
         settings.suffix +
         "\"\n"
         "rootdn \"CN=admin," +
         settings.suffix +
         "\"\n"
         "directory \"" +
         folder +
         "/data\"\n"
         "maxsize 1073741824\n"
         "access to * by * read\n";
}

// Whether `port` of `address` can be bound now (it is free, and this user may bind it).
bool CanBind(const std::string& address, int port, int* boundPort = nullptr) {
  // Binding port 0 lets the kernel pick a free port, which getsockname reports through boundPort.
  // The socket is closed at once, so the result holds only at the moment of the call.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = htons(static_cast<std::uint16_t>(port));
  bool ok = ::inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) == 1 &&
            ::bind(fd, reinterpret_cast<sockaddr*>(&socketAddress), sizeof socketAddress) == 0;
  if (ok && boundPort != nullptr) {
    socklen_t length = sizeof socketAddress;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&socketAddress), &length);
    *boundPort = ntohs(socketAddress.sin_port);
  }
  ::close(fd);
  return ok;
}

int ChoosePort(const std::string& address) {
  // Port 389 is tried first. When it is taken, or this user may not bind it, any free port of the
  // address is used.
  return CanBind(address, 389) ? 389 : FreePort(address);
}

pid_t PidOfFile(const fs::path& file) {
  std::ifstream stream(file);
  long pid = -1;
  // A missing file, text that is no number, or a value of zero or less all give -1.
  if (!(stream >> pid) || pid <= 0) return -1;
  return static_cast<pid_t>(pid);
}

bool Answers(const std::string& uri, const std::string& suffix) {
  TLdapQuery probe;
  probe.path = "LDAP://" + uri.substr(std::string("ldap://").size()) + "/" + suffix;
  probe.filter = "(objectClass=*)";
  probe.sizeLimit = 1;
  probe.timeLimit = std::chrono::seconds(2);
  return LdapSearch(probe, [](std::string_view) {}) == 0;
}

// Whether `pid` holds the listening TCP socket of address:port. Another server may answer there
// while ours is still starting (and about to fail to bind); only its own socket proves it is ours.
bool ListensOn(pid_t pid, const std::string& address, int port) {
  std::set<std::string> sockets;
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target.string().starts_with("socket:[")) {
      std::string text = target.string();
      // Drops the 8 characters of "socket:[" and the closing "]", so "socket:[4711]" keeps "4711",
      // the form the inode column below uses.
      sockets.insert(text.substr(8, text.size() - 9));
    }
  }
  in_addr wanted{};
  if (::inet_pton(AF_INET, address.c_str(), &wanted) != 1) return false;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    unsigned slot = 0, localAddress = 0, localPort = 0, remoteAddress = 0, remotePort = 0;
    unsigned state = 0;
    char inode[32] = {};
    // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
    if (std::sscanf(line.c_str(), " %u: %X:%X %X:%X %X %*X:%*X %*X:%*X %*X %*u %*u %31s", &slot,
                    &localAddress, &localPort, &remoteAddress, &remotePort, &state, inode) != 7) {
      continue;
    }
    constexpr unsigned kListen = 0x0A;
    if (state == kListen && localAddress == wanted.s_addr &&
        localPort == static_cast<unsigned>(port) && sockets.count(inode) != 0) {
      return true;
    }
  }
  return false;
}

// The last lines slapd wrote: its reason for not starting.
std::string LogTail(const fs::path& folder) {
  std::string text = ReadFile(LogFile(folder));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Keeps at most the last 2000 characters after trailing line ends are cut: a 5000-character log
  // keeps characters 3000 to 4999.
  std::size_t start = text.size() > 2000 ? text.size() - 2000 : 0;
  return text.substr(start);
}

// Starts one slapd and waits until it answers; -1 when it ended before it did.
pid_t StartOnce(const TSlapdSettings& settings, int port) {
  const std::string uri = "ldap://" + settings.address + ":" + std::to_string(port);
  std::error_code ignored;
  // The old pid file is removed, so only a file written by this slapd can name its pid.
  fs::remove(PidFile(settings.folder), ignored);
  std::string error;
  pid_t pid = StartDetached(
      kSlapd, {"-d", "none", "-f", ConfigFile(settings.folder).string(), "-h", uri + "/"},
      LogFile(settings.folder), error);
  if (pid < 0) throw ESlapdError("cannot start slapd: " + error);
  // Polls every 5 ms until kStartLimit runs out. Ready needs three checks in this order: the pid
  // file names this process, a search of the suffix succeeds, and the process owns the listening
  // socket.
  auto deadline = DeadlineAfter(MonotonicNow(), kStartLimit);
  while (MonotonicNow() < deadline) {
    // A process that has ended is reaped and reported as -1, which lets StartSlapd try again on
    // another port.
    if (!ProcessAlive(pid)) {
      ReapIfChild(pid);
      return -1;
    }
    if (PidOfFile(PidFile(settings.folder)) == pid && Answers(uri, settings.suffix)) {
      if (ListensOn(pid, settings.address, port)) return pid;
      // Two servers bound the port at once and the other one listens: ours answers nothing.
      StopProcess(pid, kStopGrace);
      return -1;
    }
    SleepFor(std::chrono::milliseconds(5));
  }
  // When the process still does not answer at the deadline, it is stopped and the error quotes the
  // log's tail; StartSlapd makes no further attempt.
  StopProcess(pid, kStopGrace);
  throw ESlapdError("slapd did not answer within " + std::to_string(kStartLimit.count()) +
                    " s: " + LogTail(settings.folder));
}

}  // namespace

void LoadSlapdDatabase(const TSlapdSettings& settings, const fs::path& ldifFile) {
  // The suffix and the folder go into the configuration as quoted words.
  for (const std::string& word : {settings.suffix, settings.folder.string(), settings.sizeLimit}) {
    for (char c : word) {
      if (c == '"' || static_cast<unsigned char>(c) < 0x20) {
        throw ESlapdError("cannot configure slapd with " + word);
      }
    }
  }
  std::error_code error;
  fs::create_directories(settings.folder, error);
  if (error)
    throw ESlapdError("cannot create " + settings.folder.string() + ": " + error.message());
  // The data folder is emptied, so slapadd loads into a new database and whatever the folder held
  // before is replaced.
  fs::remove_all(settings.folder / "data", error);
  fs::create_directories(settings.folder / "data", error);
  if (error) throw ESlapdError("cannot create the database folder: " + error.message());
  WriteFile(settings.folder / "lab.schema", LabDirectorySchema());
  WriteFile(ConfigFile(settings.folder), ConfigText(settings));
  // slapadd may run for up to ten minutes. Its error stream is merged into Output, so its refusal
  // can be quoted, with run.Error used when Output is empty.
  TProgramLimits limits;
  limits.MergeErrors = true;
  limits.Timeout = std::chrono::minutes(10);
  TProgramResult run = ExecuteProgram(
      kSlapadd, {"-q", "-f", ConfigFile(settings.folder).string(), "-l", ldifFile.string()},
      limits);
  if (!run.Started) throw ESlapdError("cannot run slapadd: " + run.Error);
  if (!run.Succeeded()) {
    std::string words = run.Output.empty() ? run.Error : run.Output;
    while (!words.empty() && words.back() == '\n') words.pop_back();
    throw ESlapdError("slapadd refused " + ldifFile.string() + ": " + words);
  }
}

TSlapdInstance StartSlapd(const TSlapdSettings& settings) {
  if (pid_t running = RunningSlapd(settings.folder); running > 0) {
    throw ESlapdError("slapd already runs for " + settings.folder.string() + " (process " +
                      std::to_string(running) + ")");
  }
  // A free port may be taken between the check and slapd's bind: then try another one.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // With a fixed port there is one attempt. With port 0, each of up to three attempts chooses a
    // port again, because StartOnce returns -1 when slapd ended or another process owns the
    // socket.
    int port = settings.port != 0 ? settings.port : ChoosePort(settings.address);
    pid_t pid = StartOnce(settings, port);
    if (pid > 0)
      return TSlapdInstance{pid, "ldap://" + settings.address + ":" + std::to_string(port)};
    if (settings.port != 0) break;
  }
  throw ESlapdError("slapd did not start: " + LogTail(settings.folder));
}

int FreePort(const std::string& address) {
  int port = 0;
  if (!CanBind(address, 0, &port)) throw ESlapdError("no free port on " + address);
  return port;
}

pid_t RunningSlapd(const fs::path& folder) {
  pid_t pid = PidOfFile(PidFile(folder));
  // A pid file left behind may name a process that has since reused the number.
  if (pid <= 0 || !ProcessAlive(pid) || ProcessExecutable(pid).filename() != "slapd") return -1;
  return pid;
}

bool StopSlapd(const fs::path& folder) {
  pid_t pid = RunningSlapd(folder);
  if (pid <= 0) return false;
  // A process still alive after kStopGrace raises ESlapdError. False is returned only when no
  // slapd was running.
  if (!StopProcess(pid, kStopGrace)) {
    throw ESlapdError("slapd (process " + std::to_string(pid) + ") did not stop");
  }
  return true;
}

}  // namespace quenlar
