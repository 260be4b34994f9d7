/*
 * Prints drive and processor records readably and compares a machine record field by field, so
 * that a failing test names each field that differs. The printers let gtest show the Drives and
 * CPUs containers on a mismatch. A local macro turns each field into one EXPECT_EQ that is tagged
 * with the field's name, and ExpectSameMachineFields applies it to the fields the non-WMI route
 * fills. Because EXPECT_EQ does not stop the test, every differing field is reported in one run.
 */
#pragma once
// Field-by-field comparison of the machine-information fields the non-WMI route fills, so a
// failure names the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory/machine_info.h"

namespace quenlar {

// It sits in namespace quenlar so that gtest finds it by argument-dependent lookup when it prints
// a vector of drives. A drive C: with 1000 MB free, FreePerc 25 and SizeMB 4000 prints as "C: free
// 1000 (25%) of 4000 fixed".
inline std::ostream& operator<<(std::ostream& out, const TDriveInfoRec_QS2& drive) {
  return out << drive.DriveLetter << " free " << drive.FreeMB << " (" << drive.FreePerc << "%) of "
             << drive.SizeMB << (drive.IsRemovable ? " removable" : " fixed");
}

// This has the same role for the CPUs vector; the fields are separated by commas, so a mismatch
// shows speed, identifier, vendor, name and feature set in that order.
inline std::ostream& operator<<(std::ostream& out, const TCPUInfoRec_QS2& cpu) {
  return out << cpu.MHz << " MHz, " << cpu.IDString << ", " << cpu.VendorID << ", "
             << cpu.ProcessorNameString << ", features " << cpu.FeatureSet;
}

// The macro needs variables called actual and expected in scope. #field turns the argument into
// text, so a failure message reads, for example, "OSProductID". The #undef after the function
// keeps the macro out of files that include this header.
#define QUENLAR_EXPECT_FIELD(field) EXPECT_EQ(actual.field, expected.field) << #field

// Every field but the time stamps, which the caller checks.
inline void ExpectSameMachineFields(const TMachineInfoRec_QS2& actual,
                                    const TMachineInfoRec_QS2& expected) {
  QUENLAR_EXPECT_FIELD(IsOnline);
  QUENLAR_EXPECT_FIELD(IsLoggedOn);
  QUENLAR_EXPECT_FIELD(ComputerName);
  QUENLAR_EXPECT_FIELD(PlatformID);
  QUENLAR_EXPECT_FIELD(VersionMajor);
  QUENLAR_EXPECT_FIELD(VersionMinor);
  QUENLAR_EXPECT_FIELD(sv101Type);
  QUENLAR_EXPECT_FIELD(Comment);
  QUENLAR_EXPECT_FIELD(UserName);
  QUENLAR_EXPECT_FIELD(LogonDomain);
  QUENLAR_EXPECT_FIELD(LogonReserved);
  QUENLAR_EXPECT_FIELD(LogonServer);
  QUENLAR_EXPECT_FIELD(OSProductName);
  QUENLAR_EXPECT_FIELD(OSCurrentVersion);
  QUENLAR_EXPECT_FIELD(OSCurrentType);
  QUENLAR_EXPECT_FIELD(OSCurrentBuildNumber);
  QUENLAR_EXPECT_FIELD(OSSystemRoot);
  QUENLAR_EXPECT_FIELD(OSProductID);
  QUENLAR_EXPECT_FIELD(OSRegisteredOwner);
  QUENLAR_EXPECT_FIELD(OSRegisteredOrganization);
  QUENLAR_EXPECT_FIELD(OSServicePackVersion);
  QUENLAR_EXPECT_FIELD(NetworkInfoIP);
  QUENLAR_EXPECT_FIELD(IPAddressText);
  QUENLAR_EXPECT_FIELD(NetworkInfoMAC);
  QUENLAR_EXPECT_FIELD(NetworkInfoGateway);
  QUENLAR_EXPECT_FIELD(NetworkSubnetMask);
  QUENLAR_EXPECT_FIELD(TcpipImagePath);
  QUENLAR_EXPECT_FIELD(DNSHostName);
  QUENLAR_EXPECT_FIELD(DNSDomain);
  QUENLAR_EXPECT_FIELD(TcpipProviderPath);
  QUENLAR_EXPECT_FIELD(IsDNSServer);
  QUENLAR_EXPECT_FIELD(IsDHCPServer);
  QUENLAR_EXPECT_FIELD(IsWinsServer);
  QUENLAR_EXPECT_FIELD(MemTotalPhysicalMB);
  QUENLAR_EXPECT_FIELD(MemAvailPhysicalMB);
  QUENLAR_EXPECT_FIELD(MemTotalPageFileMB);
  QUENLAR_EXPECT_FIELD(MemAvailPageFileMB);
  QUENLAR_EXPECT_FIELD(MemTotalVirtualMB);
  QUENLAR_EXPECT_FIELD(MemAvailVirtualMB);
  QUENLAR_EXPECT_FIELD(MemoryLoad);
  // Drives and CPUs are compared as whole containers; on a mismatch gtest prints both sides
  // through the two operator<< overloads above.
  QUENLAR_EXPECT_FIELD(Drives);
  QUENLAR_EXPECT_FIELD(CPUs);
  QUENLAR_EXPECT_FIELD(CluIsCluster);
  QUENLAR_EXPECT_FIELD(CluIsVirtual);
  QUENLAR_EXPECT_FIELD(CluClusterName);
  QUENLAR_EXPECT_FIELD(CluNodeNames);
  QUENLAR_EXPECT_FIELD(SerialNumber);
  QUENLAR_EXPECT_FIELD(Model);
  QUENLAR_EXPECT_FIELD(Manufacturer);
}

#undef QUENLAR_EXPECT_FIELD

}  // namespace quenlar
