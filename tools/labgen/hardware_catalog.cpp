/*
 * Holds the fixed catalogues the lab generator draws hardware from: machine models by kind,
 * processors and network adapters, each tagged with the first and last year it fits. Each accessor
 * builds its vector once, as a function-local static, on the first call. It returns a const
 * reference that stays valid for the rest of the program, so the host factory can keep pointers
 * into it while choosing. Row order matters only for ties: when no row's years cover a host's
 * year, the factory keeps the first row at the smallest year distance.
 */
#include "labgen/hardware_catalog.h"

namespace quenlar {

const std::vector<TMachineModel>& MachineModels() {
  using K = TMachineKind;
  // Each row gives kind, manufacturer, model, chassis codes, first year, last year and serial
  // style. The factory filters by kind and dereferences its nearest match, so every kind KindOf
  // can return must keep at least one row here.
  static const std::vector<TMachineModel> models = {
      {K::Desktop, "Compaq", "Deskpro EN", {3}, 1997, 2001, "hp"},
      {K::Desktop, "IBM", "6579-P4G", {6}, 1997, 2002, "ibm"},
      {K::Desktop, "Dell Computer Corporation", "OptiPlex GX110", {3}, 1999, 2002, "dell"},
      {K::Desktop, "Dell Computer Corporation", "OptiPlex GX270", {3}, 2003, 2005, "dell"},
      {K::Desktop, "Hewlett-Packard", "HP Compaq dc7100 SFF(PD007A)", {4}, 2004, 2006, "hp"},
      {K::Desktop, "Dell Inc.", "OptiPlex 755", {3}, 2007, 2009, "dell"},
      {K::Desktop,
       "Hewlett-Packard",
       "HP Compaq dc7800p Convertible Minitower",
       {6},
       2007,
       2009,
       "hp"},
      {K::Desktop, "LENOVO", "6073AA7", {3}, 2008, 2010, "lenovo"},
      {K::Desktop, "Dell Inc.", "OptiPlex 780", {3}, 2009, 2011, "dell"},
      {K::Desktop, "Hewlett-Packard", "HP Compaq 8100 Elite CMT PC", {6}, 2010, 2011, "hp"},
      {K::Laptop, "IBM", "2373W6M", {10}, 2002, 2005, "ibm"},
      {K::Laptop, "Dell Inc.", "Latitude D620", {8}, 2006, 2007, "dell"},
      {K::Laptop, "Dell Inc.", "Latitude D630", {9}, 2007, 2009, "dell"},
      {K::Laptop, "TOSHIBA", "Satellite Pro A200", {10}, 2007, 2009, "generic"},
      {K::Laptop, "LENOVO", "7417CTO", {10}, 2008, 2010, "lenovo"},
      {K::Laptop, "Hewlett-Packard", "HP EliteBook 8440p", {10}, 2010, 2011, "hp"},
      {K::Laptop, "Dell Inc.", "Latitude E6410", {9}, 2010, 2011, "dell"},
      {K::Server, "Compaq", "ProLiant ML370", {7}, 1997, 2002, "hp"},
      {K::Server, "Dell Computer Corporation", "PowerEdge 2650", {23}, 2002, 2004, "dell"},
      {K::Server, "IBM", "IBM eServer xSeries 346 -[88402AG]-", {23}, 2004, 2007, "ibm"},
      {K::Server, "HP", "ProLiant DL380 G5", {23}, 2006, 2009, "hp"},
      {K::Server, "Dell Inc.", "PowerEdge 2950", {23}, 2006, 2009, "dell"},
      {K::Server, "Dell Inc.", "PowerEdge T610", {7}, 2009, 2011, "dell"},
      {K::Server, "HP", "ProLiant DL380 G7", {23}, 2010, 2011, "hp"},
      {K::VMware, "VMware, Inc.", "VMware Virtual Platform", {1}, 2001, 2011, "vmware"},
      {K::HyperV, "Microsoft Corporation", "Virtual Machine", {3}, 2008, 2011, "hyperv"},
  };
  return models;
}

const std::vector<TCpuModel>& CpuModels() {
  // Each row gives the name, vendor string, family, model, stepping, rated MHz, years, server
  // flag, mobile flag and the largest processor count. The factory gives server rows to server
  // roles and, for other roles, matches the mobile flag to being a laptop. So server, desktop and
  // mobile rows must each stay present. The vendor string also picks the family label of 64-bit
  // identifiers.
  static const std::vector<TCpuModel> cpus = {
      {"Intel(R) Pentium(R) II processor", "GenuineIntel", 6, 5, 2, 400, 1997, 1999, false, false,
       1},
      {"Intel(R) Pentium(R) III processor", "GenuineIntel", 6, 8, 3, 800, 1999, 2002, false, false,
       1},
      {"Intel(R) Pentium(R) III Xeon(TM) processor", "GenuineIntel", 6, 10, 1, 700, 1997, 2002,
       true, false, 4},
      {"Intel(R) Pentium(R) 4 CPU 2.80GHz", "GenuineIntel", 15, 2, 9, 2800, 2002, 2006, false,
       false, 1},
      {"Intel(R) Pentium(R) M processor 1.70GHz", "GenuineIntel", 6, 13, 6, 1700, 2003, 2006, false,
       true, 1},
      {"AMD Athlon(tm) 64 Processor 3200+", "AuthenticAMD", 15, 47, 2, 2000, 2004, 2007, false,
       false, 1},
      {"Intel(R) Xeon(TM) CPU 3.06GHz", "GenuineIntel", 15, 2, 7, 3060, 2002, 2006, true, false, 4},
      {"Intel(R) Core(TM)2 CPU          6400  @ 2.13GHz", "GenuineIntel", 6, 15, 6, 2133, 2006,
       2008, false, false, 2},
      {"Intel(R) Core(TM)2 Duo CPU     T7500  @ 2.20GHz", "GenuineIntel", 6, 15, 11, 2200, 2007,
       2009, false, true, 2},
      {"Intel(R) Core(TM)2 Duo CPU     E8400  @ 3.00GHz", "GenuineIntel", 6, 23, 10, 3000, 2008,
       2010, false, false, 2},
      {"Intel(R) Xeon(R) CPU           E5430  @ 2.66GHz", "GenuineIntel", 6, 23, 6, 2660, 2007,
       2010, true, false, 8},
      {"Quad-Core AMD Opteron(tm) Processor 2356", "AuthenticAMD", 16, 2, 3, 2300, 2008, 2010, true,
       false, 8},
      {"Intel(R) Core(TM) i5 CPU         650  @ 3.20GHz", "GenuineIntel", 6, 37, 2, 3200, 2010,
       2011, false, false, 4},
      {"Intel(R) Core(TM) i7 CPU       M 620  @ 2.67GHz", "GenuineIntel", 6, 37, 2, 2667, 2010,
       2011, false, true, 4},
      {"Intel(R) Xeon(R) CPU           X5650  @ 2.67GHz", "GenuineIntel", 6, 44, 2, 2667, 2010,
       2011, true, false, 16},
  };
  return cpus;
}

const std::vector<TNicModel>& NicModels() {
  using K = TMachineKind;
  // oui fills the top 24 bits of each 48-bit MAC. Only the Desktop, VMware and HyperV kinds appear
  // because the factory maps laptops and servers to the Desktop rows. Two VMware rows share one
  // prefix, so different hosts get different addresses only through the low 24 bits.
  static const std::vector<TNicModel> nics = {
      {"3Com EtherLink XL 10/100 PCI TX NIC (3C905B-TX)", 0x00105A, 1997, 2002, K::Desktop},
      {"Intel(R) PRO/100 VE Network Connection", 0x000347, 2001, 2005, K::Desktop},
      {"Broadcom NetXtreme 57xx Gigabit Controller", 0x001143, 2004, 2008, K::Desktop},
      {"Intel(R) 82566DM-2 Gigabit Network Connection", 0x001B21, 2007, 2010, K::Desktop},
      {"Broadcom BCM5709C NetXtreme II GigE (NDIS VBD Client)", 0x001EC9, 2008, 2011, K::Desktop},
      {"Intel(R) 82578DM Gigabit Network Connection", 0x002481, 2010, 2011, K::Desktop},
      {"VMware Accelerated AMD PCNet Adapter", 0x000C29, 2001, 2008, K::VMware},
      {"Intel(R) PRO/1000 MT Network Connection", 0x000C29, 2006, 2011, K::VMware},
      {"Microsoft Virtual Machine Bus Network Adapter", 0x00155D, 2008, 2011, K::HyperV},
  };
  return nics;
}

}  // namespace quenlar
