#pragma once
// The lab the software tests read: hosts whose uninstall entries are their facts, with a
// temporary machine root so that this computer's registry is a test's own.
//   SW64       x64 host: programs in both views, a title in both, titles differing in case, a
//              blank title
//   SW32       x86 host: one view
//   GARBAGE    x64 host with titles the provider could not convert (hostile garbage-titles)
//   DENIED     x64 host whose remote registry refuses the probe
//   WMIDENIED  x64 host whose WMI registry provider refuses the probe
//   ODD        x64 host whose .reg override adds entries without a text display name, one
//              with a control character and one with a 4000-character title
//   WMIERROR   x86 host that refuses every WMI connection with access denied
//   PC2        offline (the fixture's)
#include <string>
#include <vector>

#include "../../lab/lab_fixture.h"
#include "../../lab/scoped_lab.h"
#include "log_recorder.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace quenlar {

struct TSoftwareFact {
  std::string name;  // written quoted, blanks and all
  int view = 0;      // 0: the host's own
  std::string key;   // empty: the lab's default
};

// A host file: an online Windows 7 computer of DEMO with the given programs and extra sections.
inline std::string SoftwareHost(const std::string& name, const std::string& address,
                                const std::string& architecture,
                                const std::vector<TSoftwareFact>& software,
                                const std::string& extra = "") {
  std::string text = "[Host]\nname = " + name + "\ndomain = DEMO\naddress = " + address +
                     "\n\n[Server]\nplatform_id = 500\nversion_major = 6\nversion_minor = 1\n"
                     "type = 0x1003\n\n[Hardware]\narchitecture = " +
                     architecture + "\n";
  for (std::size_t i = 0; i < software.size(); ++i) {
    const TSoftwareFact& fact = software[i];
    text += "\n[Software." + std::to_string(i) + "]\nname = \"" + fact.name + "\"\n";
    if (fact.view != 0) text += "view = " + std::to_string(fact.view) + "\n";
    if (!fact.key.empty()) text += "key = " + fact.key + "\n";
  }
  return text + extra;
}

inline const std::vector<TSoftwareFact> kBothViews = {
    {"Alpha Suite 64", 64, "Alpha"}, {"Shared Runtime", 64, "Shared"}, {"   ", 64, "Blank"},
    {"Beta Tool 32", 32, "Beta"},    {"shared runtime", 32, "Shared"}, {"Gamma Editor", 32, "G1"},
    {"GAMMA EDITOR", 32, "G2"},
};

inline const std::vector<TSoftwareFact> kOneView = {{"Delta Viewer"}, {"Epsilon Mail"}};

inline const std::vector<TSoftwareFact> kGarbage = {
    {"?\u00BF?? ??", 32, "{7-GARBAGE}"},
    {"?Question Mark", 64, "Question"},
    {"Caf\u00E9 Suite [beta]", 64, "Cafe"},
    {" Leading Blank", 64, "Lead"},
};

inline const std::vector<TSoftwareFact> kRefusing = {{"Zeta Backup", 64}, {"Eta Player", 32}};

inline const char* const kOddOverride =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NoName]\r\n"
    "\"DisplayVersion\"=\"1.0\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Numeric]\r\n"
    "\"DisplayName\"=dword:00000007\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    "Bytes]\r\n"
    "\"DisplayName\"=hex:41,00,42,00,00,00\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Bell]\r\n"
    "\"DisplayName\"=hex(1):43,00,74,00,6c,00,07,00,00,00\r\n";

// A title as long as a .reg line carries.
inline const std::string kLongTitle(4000, 'L');

inline std::string OddOverride() {
  return std::string(kOddOverride) +
         "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
         "Long]\r\n\"DisplayName\"=\"" +
         kLongTitle + "\"\r\n";
}

class TSoftwareLab {
 public:
  TSoftwareLab() {
    fixture_.Write("hosts/SW64.ini", SoftwareHost("SW64", "127.1.0.10", "x64", kBothViews));
    fixture_.Write("hosts/SW32.ini", SoftwareHost("SW32", "127.1.0.11", "x86", kOneView));
    fixture_.Write("hosts/GARBAGE.ini", SoftwareHost("GARBAGE", "127.1.0.12", "x64", kGarbage,
                                                     "\n[Faults]\nhostile = garbage-titles\n"));
    fixture_.Write("hosts/DENIED.ini", SoftwareHost("DENIED", "127.1.0.13", "x64", kRefusing,
                                                    "\n[Faults]\nregistry_denied = yes\n"));
    fixture_.Write("hosts/WMIDENIED.ini", SoftwareHost("WMIDENIED", "127.1.0.14", "x64", kRefusing,
                                                       "\n[Faults]\nwmi_registry_denied = yes\n"));
    std::filesystem::create_directories(fixture_.Dir() / "hosts" / "ODD.d");
    fixture_.Write("hosts/ODD.d/odd.reg", OddOverride());
    fixture_.Write("hosts/ODD.ini", SoftwareHost("ODD", "127.1.0.15", "x64", {{"Iota Normal"}},
                                                 "\n[Overrides]\nreg = odd.reg\n"));
    fixture_.Write("hosts/WMIERROR.ini", SoftwareHost("WMIERROR", "127.1.0.16", "x86", kOneView,
                                                      "\n[Faults]\nwmi_error = 0x80070005\n"));
    lab_ = std::make_unique<TScopedLab>(fixture_.Dir());
  }

 private:
  TTempDir root_;
  TScopedEnv machineRoot_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
  TLabFixture fixture_;
  std::unique_ptr<TScopedLab> lab_;
};

// The software list as the collection manager keeps it.
inline TStringList SoftwareTitleList() {
  return TStringList(true, TDuplicates::Ignore);
}

// The expected titles in the list's own order.
inline std::vector<std::string> SortedTitles(const std::vector<std::string>& titles) {
  TStringList list = SoftwareTitleList();
  for (const std::string& title : titles) list.Add(title);
  return list.ToVector();
}

// A record and a target for one computer, logging into a recorder.
struct TSoftwareTarget {
  explicit TSoftwareTarget(const std::string& computer) : target{computer, rec, recorder.Log()} {}
  TMachineInfoRec_QS2 rec;
  TLogRecorder recorder;
  TCollectionTarget target;
};

}  // namespace quenlar
