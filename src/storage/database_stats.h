#pragma once
// The figures that describe the whole inventory, as one scan statistics sample carries them;
// filled from the inventory database or from the native store.
#include <cstdint>

namespace quenlar {

struct TzsDatabaseStats {
  std::uint8_t StorageUtilisationPerc = 0;  // all computers, whole per cent
  std::uint8_t ServerStorageUtilisationPerc = 0;
  // Shares of the active computers, whole per cent.
  std::uint8_t WksNT4Perc = 0;
  std::uint8_t SrvNT4Perc = 0;
  std::uint8_t Wks2000Perc = 0;
  std::uint8_t Srv2000Perc = 0;
  std::uint8_t WksXPPerc = 0;
  std::uint8_t Srv2003Perc = 0;
  std::uint8_t WksVistaPerc = 0;
  std::uint8_t Srv2008Perc = 0;
  std::uint8_t Wks7Perc = 0;
  std::uint8_t CPUx86Perc = 0;
  std::uint8_t CPUx64Perc = 0;
  std::uint8_t CPUIA64Perc = 0;
  std::uint16_t ComputerCount = 0;
  std::uint16_t ComputersOnline = 0;
  std::uint16_t ServersOnline = 0;
  std::uint16_t ComputersLoggedOn = 0;  // online with a user logged on
  std::uint16_t ServersLoggedOn = 0;
  std::uint16_t ServerCount = 0;
  std::uint16_t VirtualCount = 0;
  float TotalStorageGB = 0;
  float ServerStorageGB = 0;
  float TitleCount = 0;
  float InstallCount = 0;

  bool operator==(const TzsDatabaseStats&) const = default;
};

}  // namespace quenlar
