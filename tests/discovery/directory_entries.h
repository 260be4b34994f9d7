#pragma once
// LDIF entries of the lab's directory schema for tests that load a slapd of their own.
#include <string>

namespace quenlar::test {

inline const char* const kTestSuffix = "DC=test,DC=lab";

inline std::string SuffixEntry() {
  return "dn: DC=test,DC=lab\nobjectClass: top\nobjectClass: domain\n"
         "objectClass: labDirectoryEntry\ndc: test\nname: test\nobjectCategory: domainDNS\n\n";
}

// `rdn` is the escaped RDN value; `parent` a DN.
inline std::string UnitEntry(const std::string& rdn, const std::string& parent) {
  return "dn: OU=" + rdn + "," + parent +
         "\nobjectClass: organizationalUnit\nobjectClass: labDirectoryEntry\n"
         "objectCategory: organizationalUnit\n\n";
}

// `nameLine` is the whole "name" line ("name: PC1", "name:: base64"), or empty for none.
inline std::string ComputerEntryWithName(const std::string& cn, const std::string& parent,
                                         const std::string& nameLine) {
  return "dn: CN=" + cn + "," + parent +
         "\nobjectClass: top\nobjectClass: user\nobjectClass: computer\n"
         "objectClass: labDirectoryEntry\ncn: " +
         cn + "\n" + (nameLine.empty() ? "" : nameLine + "\n") + "objectCategory: computer\n\n";
}

inline std::string ComputerEntry(const std::string& name, const std::string& parent) {
  return ComputerEntryWithName(name, parent, "name: " + name);
}

inline std::string UserEntry(const std::string& name, const std::string& parent) {
  return "dn: CN=" + name + "," + parent +
         "\nobjectClass: top\nobjectClass: user\nobjectClass: labDirectoryEntry\ncn: " + name +
         "\nname: " + name + "\nobjectCategory: person\n\n";
}

// `count` computers "PREFIX00001"... in a unit of their own.
inline std::string ManyComputers(const std::string& unit, const std::string& prefix, int count) {
  std::string ldif = UnitEntry(unit, kTestSuffix);
  std::string parent = "OU=" + unit + "," + kTestSuffix;
  char number[16];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(number, sizeof number, "%05d", i);
    ldif += ComputerEntry(prefix + number, parent);
  }
  return ldif;
}

}  // namespace quenlar::test
