/*
 * Builds a lab in a fresh temporary folder that loads without faults: lab.ini, domains/DEMO.ini,
 * hosts/PC1.ini and hosts/PC2.ini. The host texts are kept as a constant and a function so tests
 * can edit them with string replacement. Tests then write the edited text back through Write,
 * overwriting one file, before calling the loader.
 */
#pragma once
// A small valid lab in a temporary folder: domain DEMO with controller PC1, hosts PC1 and PC2.
// Tests change one file and expect the loader to name the fault.
#include <filesystem>
#include <fstream>
#include <string>

#include "temp_dir.h"

namespace quenlar {

// PC1's file. The trailing counts number the lines of this INI text, and loader tests expect
// errors at those lines. Inserting or removing a line here shifts every expected line after it.
inline const char* const kFixtureHost1 =
    "[Host]\n"                       // 1
    "name = PC1\n"                   // 2
    "domain = DEMO\n"                // 3
    "address = 127.1.0.2\n"          // 4
    "online = yes\n"                 // 5
    "mac = 00:1A:2B:3C:4D:5E\n"      // 6
    "\n"                             // 7
    "[Server]\n"                     // 8
    "platform_id = 500\n"            // 9
    "version_major = 5\n"            // 10
    "version_minor = 2\n"            // 11
    "type = 0x00019003\n"            // 12
    "comment = Domain controller\n"  // 13
    "\n"                             // 14
    "[Hardware]\n"                   // 15
    "memory_mb = 2048\n"             // 16
    "architecture = x86\n"           // 17
    "chassis = 2, 10\n"              // 18
    "\n"                             // 19
    "[Adapter.0]\n"                  // 20
    "address = 127.1.0.2\n"          // 21
    "mask = 255.255.255.0\n"         // 22
    "gateway = 127.1.0.1\n"          // 23
    "mac = 00:1A:2B:3C:4D:5E\n"      // 24
    "\n"                             // 25
    "[Software.0]\n"                 // 26
    "name = \"  Blank Edged  \"\n"   // 27
    "\n"                             // 28
    "[Service.Spooler]\n"            // 29
    "state = running\n"              // 30
    "start_mode = auto\n";           // 31

inline std::string FixtureHost2(const std::string& address = "127.1.0.3") {
  return "[Host]\nname = PC2\ndomain = DEMO\naddress = " + address +
         "\nonline = no\n\n[Server]\nplatform_id = 500\nversion_major = 6\nversion_minor = 1\n"
         "type = 0x1003\n";
}

class TLabFixture {
 public:
  TLabFixture() {
    std::filesystem::create_directories(Dir() / "domains");
    std::filesystem::create_directories(Dir() / "hosts");
    Write("lab.ini", "[Lab]\nformat = 1\nname = Fixture\n");
    // PC1 is named as controller, and jdoe belongs to the group declared just above the account.
    Write("domains/DEMO.ini",
          "[Domain]\nname = DEMO\ncontroller = PC1\n\n[Group.Domain Users]\n\n"
          "[Account.jdoe]\nfull_name = John Doe\ngroups = Domain Users\npassword = secret\n");
    Write("hosts/PC1.ini", kFixtureHost1);
    Write("hosts/PC2.ini", FixtureHost2());
  }
  const std::filesystem::path& Dir() const { return temp_.Path(); }
  // Truncates an existing file, and binary mode keeps the newlines exactly as written.
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream stream(Dir() / relative, std::ios::binary | std::ios::trunc);
    stream << text;
  }

 private:
  TTempDir temp_;
};

}  // namespace quenlar
