/*
 * Builds the software catalogue of a generated network from one random stream. It makes a fixed
 * list of well-known titles, 450 distinct knowledge-base numbers that UpdateTitles turns into
 * per-version update titles, and a tail of invented titles from 300 invented vendors. Draws happen
 * in a fixed order: numbers first, then vendors, then tail titles. The same stream state therefore
 * gives the same catalogue, and any change in the count or order of draws alters every later
 * result. Names are assembled from small word tables through PickFrom and Capitalized.
 */
#include "labgen/software_catalog.h"

#include <algorithm>
#include <set>

namespace quenlar {

namespace {

// Built afresh on each call. Titles tagged "vmware", "sql", "hp" or "dell" carry shares of 0.9 or
// 1.0, above every other title, whose highest is 0.8. A bits value of 0 marks the .NET 4 Client
// Profile as present in both views, and 64 marks the x64 C++ redistributable.
std::vector<TSoftwareTitle> CommonTitles() {
  // name, version, publisher, bits, first, last, share, tag
  return {
      {"Adobe Acrobat Reader 5.1", "5.1", "Adobe Systems Incorporated", 32, 40, 51, 0.5, ""},
      {"Adobe Reader 8.1.2", "8.1.2", "Adobe Systems Incorporated", 32, 50, 60, 0.25, ""},
      {"Adobe Reader 9.4.0", "9.4.0", "Adobe Systems Incorporated", 32, 50, 61, 0.55, ""},
      {"Adobe Flash Player 10 ActiveX", "10.1.102.64", "Adobe Systems Incorporated", 32, 50, 61,
       0.8, ""},
      {"Adobe Flash Player 10 Plugin", "10.1.102.64", "Adobe Systems Incorporated", 32, 50, 61,
       0.35, "ws"},
      {"J2SE Runtime Environment 5.0 Update 11", "1.5.0.110", "Sun Microsystems, Inc.", 32, 50, 52,
       0.3, ""},
      {"Java(TM) 6 Update 22", "6.0.220", "Sun Microsystems, Inc.", 32, 50, 61, 0.6, ""},
      {"Microsoft .NET Framework 1.1", "1.1.4322", "Microsoft Corporation", 32, 50, 52, 0.4, ""},
      {"Microsoft .NET Framework 2.0 Service Pack 2", "2.2.30729", "Microsoft Corporation", 32, 50,
       52, 0.6, ""},
      {"Microsoft .NET Framework 3.5 SP1", "3.5.30729.01", "Microsoft Corporation", 32, 51, 61, 0.6,
       ""},
      {"Microsoft .NET Framework 4 Client Profile", "4.0.30319", "Microsoft Corporation", 0, 51, 61,
       0.35, ""},
      {"Microsoft Office 2000 Premium", "9.00.9327", "Microsoft Corporation", 32, 40, 51, 0.5,
       "ws"},
      {"Microsoft Office Professional Edition 2003", "11.0.8173.0", "Microsoft Corporation", 32, 50,
       60, 0.45, "ws"},
      {"Microsoft Office Professional Plus 2007", "12.0.6425.1000", "Microsoft Corporation", 32, 51,
       61, 0.35, "ws"},
      {"Microsoft Office Professional Plus 2010", "14.0.4763.1000", "Microsoft Corporation", 32, 51,
       61, 0.25, "ws"},
      {"Microsoft Visual C++ 2005 Redistributable", "8.0.59193", "Microsoft Corporation", 32, 50,
       61, 0.6, ""},
      {"Microsoft Visual C++ 2008 Redistributable - x86 9.0.30729.4148", "9.0.30729.4148",
       "Microsoft Corporation", 32, 51, 61, 0.55, ""},
      {"Microsoft Visual C++ 2008 Redistributable - x64 9.0.30729.4148", "9.0.30729.4148",
       "Microsoft Corporation", 64, 52, 61, 0.5, ""},
      {"MSXML 4.0 SP2 (KB954430)", "4.20.9870.0", "Microsoft Corporation", 32, 50, 61, 0.5, ""},
      {"Microsoft Silverlight", "4.0.51204.0", "Microsoft Corporation", 32, 51, 61, 0.35, ""},
      {"Windows Internet Explorer 7", "20070813.185237", "Microsoft Corporation", 32, 51, 52, 0.3,
       ""},
      {"Windows Internet Explorer 8", "20090308.140743", "Microsoft Corporation", 32, 51, 52, 0.45,
       ""},
      {"Windows Media Player 11", "", "Microsoft Corporation", 32, 51, 51, 0.3, "ws"},
      {"Norton AntiVirus Corporate Edition", "7.61.0.934", "Symantec Corporation", 32, 40, 51, 0.4,
       ""},
      {"Symantec Endpoint Protection", "11.0.6005.562", "Symantec Corporation", 32, 50, 61, 0.55,
       ""},
      {"McAfee VirusScan Enterprise", "8.7.0", "McAfee, Inc.", 32, 50, 61, 0.25, ""},
      {"WinZip 12.0", "12.0.8252", "WinZip Computing, S.L. ", 32, 40, 61, 0.3, ""},
      {"7-Zip 9.20", "9.20.00.0", "Igor Pavlov", 32, 50, 61, 0.2, ""},
      {"Mozilla Firefox (3.6.13)", "3.6.13 (en-US)", "Mozilla", 32, 50, 61, 0.3, "ws"},
      {"Google Chrome", "8.0.552.224", "Google Inc.", 32, 51, 61, 0.15, "ws"},
      {"QuickTime", "7.69.80.9", "Apple Inc.", 32, 51, 61, 0.12, "ws"},
      {"Apple Software Update", "2.1.2.120", "Apple Inc.", 32, 51, 61, 0.15, "ws"},
      {"Skype\u2122 4.2", "4.2.169", "Skype Technologies S.A.", 32, 51, 61, 0.08, "ws"},
      {"VLC media player 1.1.5", "1.1.5", "VideoLAN", 32, 50, 61, 0.1, "ws"},
      {"Notepad++", "5.8.6", "", 32, 50, 61, 0.08, ""},
      {"PuTTY version 0.60", "0.60", "Simon Tatham", 32, 50, 61, 0.06, ""},
      {"Citrix Online Plug-in - Web", "12.0.0.6410", "Citrix Systems, Inc.", 32, 51, 61, 0.1, "ws"},
      {"SAP GUI for Windows 7.10 (Patch 14)", "7.10 Compilation 3", "SAP AG", 32, 50, 61, 0.05,
       "ws"},
      {"Microsoft Office Visio Professional 2007", "12.0.6425.1000", "Microsoft Corporation", 32,
       51, 61, 0.05, "ws"},
      {"Microsoft Baseline Security Analyzer 2.1.1", "2.1.2", "Microsoft Corporation", 32, 50, 61,
       0.2, "srv"},
      {"Windows Support Tools", "5.2.3790.1830", "Microsoft Corporation", 32, 52, 52, 0.3, "srv"},
      {"Windows Resource Kit Tools", "5.2.3790.0", "Microsoft Corporation", 32, 52, 52, 0.2, "srv"},
      {"VMware Tools", "8.3.2.6712", "VMware, Inc.", 32, 50, 61, 1.0, "vmware"},
      {"Microsoft SQL Server 2005", "", "Microsoft Corporation", 32, 50, 61, 1.0, "sql"},
      {"Microsoft SQL Server Native Client", "9.00.4035.00", "Microsoft Corporation", 32, 50, 61,
       1.0, "sql"},
      {"HP Insight Management Agents", "8.20.0.0", "Hewlett-Packard Company", 32, 50, 61, 0.9,
       "hp"},
      {"Dell OpenManage Server Administrator", "6.2.0", "Dell Inc.", 32, 50, 61, 0.9, "dell"},
  };
}

// These syllables serve both vendor names, where two are paired and capitalized, and the middle of
// tail titles. The 26 entries give 26 × 26 × 8 = 5408 possible vendor names, well over the 300
// needed.
const char* const kSyllables[] = {"al",  "ber", "cor", "dan", "el",  "far", "gen", "hal",  "ix",
                                  "jor", "kel", "lum", "mar", "nor", "ori", "pax", "quin", "ros",
                                  "sil", "tor", "ul",  "ver", "wen", "xen", "yor", "zan"};
const char* const kVendorSuffixes[] = {"Software", "Systems", "Technologies", "Solutions",
                                       "Labs",     "Inc.",    "GmbH",         "Ltd."};
const char* const kPrefixes[] = {"Data",  "Net",  "Doc",   "File",  "Print", "Cad",
                                 "Geo",   "Med",  "Fin",   "Plan",  "Time",  "Task",
                                 "Mail",  "Web",  "Chart", "Form",  "Scan",  "Label",
                                 "Asset", "Case", "Quick", "Smart", "Easy",  "Pro"};
const char* const kNouns[] = {"Manager",  "Studio",    "Client",    "Agent",   "Suite",
                              "Toolkit",  "Viewer",    "Editor",    "Monitor", "Connector",
                              "Designer", "Reporter",  "Scheduler", "Sync",    "Backup",
                              "Analyzer", "Converter", "Explorer",  "Console", "Update Service",
                              "Runtime",  "Plug-in"};
// Three empty entries mean three in eight tail titles carry no edition. Every non-empty entry
// starts with a space, so a name reads "Viewer Pro".
const char* const kEditions[] = {"", "", "", " Pro", " Plus", " Express", " Enterprise", " Lite"};

// The array reference lets N be deduced, so Below(N) always stays inside the table. Each call uses
// exactly one draw.
template <std::size_t N>
const char* PickFrom(TLabRandom& random, const char* const (&items)[N]) {
  return items[random.Below(N)];
}

// Works on ASCII only. A first letter from 'a' to 'z' drops by 32 to its capital, and anything
// else is returned unchanged; for example, "corros" becomes "Corros".
std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

}  // namespace

// Only versions 50, 51 and 52 have listed updates, and any other version returns an empty list.
std::vector<std::string> TSoftwareCatalog::UpdateTitles(int windowsVersion) const {
  std::vector<std::string> titles;
  std::string product;
  if (windowsVersion == 50) product = "Windows 2000";
  if (windowsVersion == 51) product = "Windows XP";
  if (windowsVersion == 52) product = "Windows Server 2003";
  if (product.empty()) return titles;
  // Each version has its own share of the updates, in release order.
  for (std::size_t i = 0; i < updateNumbers.size(); ++i) {
    // The sorted numbers are dealt round-robin: indices 0, 3, 6 go to 2000, indices 1, 4, 7 to XP,
    // and indices 2, 5, 8 to Server 2003. Each version gets 150 of the 450, in ascending order.
    if (static_cast<int>(i % 3) != windowsVersion - 50) continue;
    std::string kb = "KB" + std::to_string(updateNumbers[i]);
    if (windowsVersion == 50) {
      titles.push_back("Windows 2000 Hotfix - " + kb);
    } else {
      // The index picks the kind. For example, i = 35 gives Hotfix, i = 10 (an XP index) gives
      // "Update for Windows XP (KBn)", and i = 4 gives Security Update. Windows 2000 titles all
      // use the Hotfix form above instead.
      const char* kind = i % 7 == 0 ? "Hotfix" : (i % 5 == 0 ? "Update" : "Security Update");
      titles.push_back(std::string(kind) + " for " + product + " (" + kb + ")");
    }
  }
  return titles;
}

TSoftwareCatalog BuildSoftwareCatalog(TLabRandom& random, std::size_t tailSize) {
  TSoftwareCatalog catalog;
  catalog.common = CommonTitles();

  // The set drops repeats and sorts, so draws continue until 450 distinct numbers exist, in
  // ascending order. Between includes both ends, which leaves far more values than needed.
  std::set<int> numbers;
  while (numbers.size() < 450) numbers.insert(static_cast<int>(random.Between(823980, 2479628)));
  catalog.updateNumbers.assign(numbers.begin(), numbers.end());

  std::vector<std::string> vendors;
  std::set<std::string> vendorNames;
  // The set rejects a repeated name, while the vector keeps draw order for Pick. A rejected repeat
  // has still used its three draws.
  while (vendors.size() < 300) {
    std::string name =
        Capitalized(std::string(PickFrom(random, kSyllables)) + PickFrom(random, kSyllables)) +
        " " + PickFrom(random, kVendorSuffixes);
    if (vendorNames.insert(name).second) vendors.push_back(name);
  }
  std::set<std::string> titles;
  // A rejected duplicate name has already used its draws, so each repeat also shifts every later
  // title. Names are unique, but versions may repeat.
  while (catalog.tail.size() < tailSize) {
    TSoftwareTitle title;
    std::string version =
        std::to_string(random.Between(1, 12)) + "." + std::to_string(random.Between(0, 9));
    // For example, "Data", "mar", "Viewer", " Pro" and "3.7" form "DataMar Viewer Pro 3.7".
    title.name = std::string(PickFrom(random, kPrefixes)) +
                 Capitalized(PickFrom(random, kSyllables)) + " " + PickFrom(random, kNouns) +
                 PickFrom(random, kEditions) + " " + version;
    if (!titles.insert(title.name).second) continue;
    // Extends the version in the name with a third part from 0 to 2000, e.g. "3.7" becomes
    // "3.7.1204".
    title.version = version + "." + std::to_string(random.Between(0, 2000));
    // Chosen uniformly over the 300 vendors, so with 3500 titles each vendor publishes about a
    // dozen.
    title.publisher = random.Pick(vendors);
    // Only the lower bound varies. lastVersion stays 61, bits stays 32 and share stays 0, all from
    // the defaults.
    title.firstVersion = static_cast<int>(random.Chance(0.3) ? 40 : 50);
    // The second draw happens only when the first fails. About 15% of titles get "srv", 42.5% get
    // "ws" and 42.5% get no tag, and each title uses one or two draws here.
    title.tag = random.Chance(0.15) ? "srv" : (random.Chance(0.5) ? "ws" : "");
    catalog.tail.push_back(std::move(title));
  }
  return catalog;
}

}  // namespace quenlar
