// The WMI view of lab hosts: every class agrees with the host's facts, overrides merge as the
// lab format describes, and the collection's queries select what they should.
#include "lab/lab_wmi_view.h"

#include <gtest/gtest.h>

#include "lab/lab_loader.h"
#include "platform/wmi/wql.h"

namespace quenlar {
namespace {

// Directory of the demo lab, given at build time by the QUENLAR_DEMO_LAB_DIR macro.
const std::filesystem::path kDemo = QUENLAR_DEMO_LAB_DIR;

// All instances of one class for a host; if the view does not know the class, the test fails but
// the list is still returned.
std::vector<TWmiObject> Instances(const TLabHost& host, const std::string& className) {
  bool known = false;
  std::vector<TWmiObject> result = LabWmiClass(host, className, known);
  EXPECT_TRUE(known) << className;
  return result;
}

// Finds a property by name; a missing one records a failure and yields a shared placeholder whose
// text is <missing>, so callers keep going without a null check.
const TWmiValue& Value(const TWmiObject& object, const std::string& name) {
  const TWmiProperty* property = object.Find(name);
  // Static, so the reference returned for a missing property stays valid after the call.
  static const TWmiValue kMissing = [] {
    TWmiValue value;
    value.Text = "<missing>";
    return value;
  }();
  EXPECT_NE(property, nullptr) << object.ClassName << "." << name;
  return property != nullptr ? property->Value : kMissing;
}

// Reads a property's text, also recording a failure when the value is null.
std::string Text(const TWmiObject& object, const std::string& name) {
  const TWmiValue& value = Value(object, name);
  EXPECT_FALSE(value.IsNull) << object.ClassName << "." << name;
  return value.Text;
}

// Item texts of an array value; a non-array records a failure and gives its items, if any.
std::vector<std::string> Texts(const TWmiValue& array) {
  EXPECT_TRUE(array.IsArray);
  std::vector<std::string> texts;
  for (const TWmiValue& item : array.Items) texts.push_back(item.Text);
  return texts;
}

// A host built in code so each test knows its facts: two processors, disks of three types, one
// configured and one bare adapter, and three services in different states and start modes.
TLabHost HandBuiltHost() {
  TLabHost host;
  host.name = "PC1";
  host.domain = "DEMO";
  host.address = 0x7F010002;
  // Role bits 0x1, 0x2, 0x1000 and 0x10000, which the Roles check names LM_Workstation, LM_Server,
  // NT and Potential_Browser.
  host.server.type = 0x00011003;
  host.os.caption = "Microsoft Windows XP Professional";
  host.os.version = "5.1.2600";
  host.os.buildNumber = "2600";
  host.os.servicePack = "Service Pack 3";
  host.os.systemRoot = "C:\\WINDOWS";
  host.os.installDate = {2008, 3, 14, 10, 22, 5};
  host.hardware.memoryMB = 2048;
  host.hardware.chassis = {2, 10};
  host.hardware.architecture = TLabArchitecture::X64;
  host.processors = {{"Intel(R) Core(TM)2 Duo", "GenuineIntel", "x86 Family 6 Model 15", 2194},
                     {"Second", "AuthenticAMD", "AMD64 Family 16", 3000}};
  // Sizes are in MB: 76308 MB is 80014737408 bytes and 30112 MB is 31574720512 bytes, as the disk
  // test expects; the drive without medium has zero sizes.
  host.disks = {{"C:", TLabDiskType::Fixed, 76308, 30112, "NTFS", "System"},
                {"D:", TLabDiskType::NoMedia, 0, 0, "", ""},
                {"E:", TLabDiskType::Removable, 100, 40, "FAT32", "STICK"}};
  TLabAdapter lan;
  lan.description = "Intel LAN";
  lan.address = 0x7F010002;
  lan.mask = 0xFFFFFF00;
  lan.gateway = 0x7F010001;
  lan.mac = 0x001A2B3C4D5EULL;
  lan.dhcp = true;
  lan.dnsHost = "pc1";
  lan.dnsDomain = "demo.lab";
  // No address is set on this adapter, which makes it not IP-enabled.
  TLabAdapter off;
  off.description = "Wireless";
  off.mac = 0x001A2B3C4D5FULL;
  host.adapters = {lan, off};
  TLabService spooler{"Spooler", "Print Spooler", "C:\\spoolsv.exe", "LocalSystem", ""};
  spooler.state = TLabServiceState::Running;
  spooler.startMode = TLabStartMode::Auto;
  // Empty display name and path: the view shows the name as the display name and a null PathName,
  // and the unset state reads Stopped.
  TLabService alerter{"Alerter", "", "", "", ""};
  alerter.startMode = TLabStartMode::Disabled;
  TLabService paused{"Paused1", "Paused One", "", "", ""};
  paused.state = TLabServiceState::Paused;
  paused.startMode = TLabStartMode::Boot;
  host.services = {spooler, alerter, paused};
  return host;
}

TEST(LabWmiView, OperatingSystemAndComputerFollowTheFacts) {
  TLabHost host = HandBuiltHost();
  host.user = {"jdoe", "DEMO", "DEM-DC01"};
  std::vector<TWmiObject> os = Instances(host, "Win32_OperatingSystem");
  ASSERT_EQ(os.size(), 1u);
  EXPECT_EQ(Text(os[0], "Version"), "5.1.2600");
  EXPECT_EQ(Text(os[0], "BuildNumber"), "2600");
  EXPECT_EQ(Text(os[0], "CSDVersion"), "Service Pack 3");
  EXPECT_EQ(Text(os[0], "WindowsDirectory"), "C:\\WINDOWS");
  EXPECT_EQ(Text(os[0], "SystemDirectory"), "C:\\WINDOWS\\system32");
  // The install date {2008, 3, 14, 10, 22, 5} is written in CIM datetime form,
  // 20080314102205.000000+000, and typed DateTime.
  EXPECT_EQ(Text(os[0], "InstallDate"), "20080314102205.000000+000");
  EXPECT_EQ(Value(os[0], "InstallDate").Type, TCimType::DateTime);
  EXPECT_TRUE(Value(os[0], "LastBootUpTime").IsNull);  // not given in the facts
  // 2048 MB is shown in kilobytes here (2048 × 1024 = 2097152) and in bytes as TotalPhysicalMemory
  // below (2147483648).
  EXPECT_EQ(Text(os[0], "TotalVisibleMemorySize"), "2097152");
  EXPECT_EQ(Value(os[0], "TotalVisibleMemorySize").Type, TCimType::UInt64);
  EXPECT_EQ(Value(os[0], "OSType").Int, 18);

  std::vector<TWmiObject> cs = Instances(host, "Win32_ComputerSystem");
  ASSERT_EQ(cs.size(), 1u);
  // The logged-on user is shown as domain\name.
  EXPECT_EQ(Text(cs[0], "UserName"), "DEMO\\jdoe");
  EXPECT_EQ(Text(cs[0], "TotalPhysicalMemory"), "2147483648");
  EXPECT_EQ(Value(cs[0], "NumberOfProcessors").Int, 2);
  EXPECT_EQ(Texts(Value(cs[0], "Roles")),
            (std::vector<std::string>{"LM_Workstation", "LM_Server", "NT", "Potential_Browser"}));
  EXPECT_EQ(Value(cs[0], "DomainRole").Int, 1);  // member workstation
  EXPECT_TRUE(Value(cs[0], "PartOfDomain").Bool);

  // Without a logged-on user the property stays present, as a null string rather than being
  // absent.
  host.user = {};
  cs = Instances(host, "Win32_ComputerSystem");
  EXPECT_TRUE(Value(cs[0], "UserName").IsNull);
  EXPECT_EQ(Value(cs[0], "UserName").Type, TCimType::String);

  // Passing a workgroup record as the host's domain turns membership off: PartOfDomain false,
  // DomainRole 0, and the host's domain name shown as its Workgroup.
  TLabDomain workgroup;
  workgroup.kind = TLabDomainKind::Workgroup;
  bool known = false;
  cs = LabWmiClass(host, "Win32_ComputerSystem", known, &workgroup);
  EXPECT_FALSE(Value(cs[0], "PartOfDomain").Bool);
  EXPECT_EQ(Value(cs[0], "DomainRole").Int, 0);
  EXPECT_EQ(Text(cs[0], "Workgroup"), "DEMO");
}

TEST(LabWmiView, EveryRoleBitHasItsName) {
  struct TCase {
    std::uint32_t bit;
    const char* name;
  };
  // Each bit set alone with 0x100 must give exactly its one name, which checks every mapping and
  // that bits without a name are skipped.
  const TCase cases[] = {{0x1, "LM_Workstation"},
                         {0x2, "LM_Server"},
                         {0x4, "SQLServer"},
                         {0x8, "Primary_Domain_Controller"},
                         {0x10, "Backup_Domain_Controller"},
                         {0x20, "Timesource"},
                         {0x200, "Print"},
                         {0x400, "DialIn"},
                         {0x1000, "NT"},
                         {0x8000, "Server_NT"},
                         {0x10000, "Potential_Browser"},
                         {0x20000, "Backup_Browser"},
                         {0x40000, "Master_Browser"}};
  for (const TCase& item : cases) {
    TLabHost host;
    host.server.type = item.bit | 0x100;  // a bit without a role name adds nothing
    std::vector<TWmiObject> cs = Instances(host, "Win32_ComputerSystem");
    EXPECT_EQ(Texts(Value(cs[0], "Roles")), std::vector<std::string>{item.name}) << item.bit;
  }
}

TEST(LabWmiView, ProductEnclosureAndProcessors) {
  TLabHost host = HandBuiltHost();
  host.hardware.manufacturer = "Dell Inc.";
  host.hardware.model = "Latitude D630";
  host.hardware.serial = "7XK2P1J";
  std::vector<TWmiObject> product = Instances(host, "Win32_ComputerSystemProduct");
  ASSERT_EQ(product.size(), 1u);
  EXPECT_EQ(Text(product[0], "IdentifyingNumber"), "7XK2P1J");
  EXPECT_EQ(Text(product[0], "Name"), "Latitude D630");
  EXPECT_EQ(Text(product[0], "Vendor"), "Dell Inc.");

  std::vector<TWmiObject> enclosure = Instances(host, "Win32_SystemEnclosure");
  ASSERT_EQ(enclosure.size(), 1u);
  // ChassisTypes is a UInt16 array holding the host's chassis codes in order.
  const TWmiValue& chassis = Value(enclosure[0], "ChassisTypes");
  EXPECT_EQ(chassis.Type, TCimType::UInt16);
  ASSERT_EQ(chassis.Items.size(), 2u);
  EXPECT_EQ(chassis.Items[0].Int, 2);
  EXPECT_EQ(chassis.Items[1].Int, 10);
  // The enclosure's serial comes from the same hardware serial as the product's IdentifyingNumber.
  EXPECT_EQ(Text(enclosure[0], "SerialNumber"), "7XK2P1J");

  std::vector<TWmiObject> cpus = Instances(host, "Win32_Processor");
  ASSERT_EQ(cpus.size(), 2u);
  // Processor DeviceIDs come from their position: the second is CPU1.
  EXPECT_EQ(Text(cpus[1], "DeviceID"), "CPU1");
  EXPECT_EQ(Text(cpus[1], "Name"), "Second");
  EXPECT_EQ(Text(cpus[1], "Manufacturer"), "AuthenticAMD");
  EXPECT_EQ(Text(cpus[1], "Description"), "AMD64 Family 16");
  EXPECT_EQ(Value(cpus[1], "MaxClockSpeed").Int, 3000);
  EXPECT_EQ(Value(cpus[0], "CurrentClockSpeed").Int, 2194);
  // Architecture comes from the host's hardware, not the processor entry: X64 gives 9 and X86
  // gives 0.
  EXPECT_EQ(Value(cpus[0], "Architecture").Int, 9);
  host.hardware.architecture = TLabArchitecture::X86;
  EXPECT_EQ(Value(Instances(host, "Win32_Processor")[0], "Architecture").Int, 0);
}

TEST(LabWmiView, AdaptersDisksAndServices) {
  TLabHost host = HandBuiltHost();
  std::vector<TWmiObject> adapters = Instances(host, "Win32_NetworkAdapterConfiguration");
  ASSERT_EQ(adapters.size(), 2u);
  EXPECT_TRUE(Value(adapters[0], "IPEnabled").Bool);
  EXPECT_EQ(Texts(Value(adapters[0], "IPAddress")), std::vector<std::string>{"127.1.0.2"});
  EXPECT_EQ(Texts(Value(adapters[0], "IPSubnet")), std::vector<std::string>{"255.255.255.0"});
  EXPECT_EQ(Texts(Value(adapters[0], "DefaultIPGateway")), std::vector<std::string>{"127.1.0.1"});
  EXPECT_EQ(Text(adapters[0], "MACAddress"), "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(Text(adapters[0], "DNSHostName"), "pc1");
  EXPECT_EQ(Text(adapters[0], "DNSDomain"), "demo.lab");
  EXPECT_TRUE(Value(adapters[0], "DHCPEnabled").Bool);
  // The facts have no metric; the view supplies 20.
  EXPECT_EQ(Value(adapters[0], "IPConnectionMetric").Int, 20);
  EXPECT_FALSE(Value(adapters[1], "IPEnabled").Bool);
  // An adapter without an address is not IP-enabled and has a null address list rather than an
  // empty one.
  EXPECT_TRUE(Value(adapters[1], "IPAddress").IsNull);
  EXPECT_FALSE(Value(adapters[1], "DHCPEnabled").Bool);

  std::vector<TWmiObject> disks = Instances(host, "Win32_LogicalDisk");
  ASSERT_EQ(disks.size(), 3u);
  EXPECT_EQ(Text(disks[0], "DeviceID"), "C:");
  EXPECT_EQ(Value(disks[0], "DriveType").Int, 3);
  // Bytes, scaled from MB: 76308 × 1048576.
  EXPECT_EQ(Text(disks[0], "Size"), "80014737408");
  EXPECT_EQ(Text(disks[0], "FreeSpace"), "31574720512");
  EXPECT_EQ(Text(disks[0], "FileSystem"), "NTFS");
  EXPECT_EQ(Text(disks[0], "VolumeName"), "System");
  // The drive without medium reports DriveType 2, like the removable one, with Size and FreeSpace
  // null but still typed UInt64.
  EXPECT_EQ(Value(disks[1], "DriveType").Int, 2);
  EXPECT_TRUE(Value(disks[1], "Size").IsNull);
  EXPECT_TRUE(Value(disks[1], "FreeSpace").IsNull);
  EXPECT_EQ(Value(disks[1], "Size").Type, TCimType::UInt64);
  EXPECT_EQ(Value(disks[2], "DriveType").Int, 2);
  // 100 MB is 104857600 bytes.
  EXPECT_EQ(Text(disks[2], "Size"), "104857600");

  std::vector<TWmiObject> services = Instances(host, "Win32_Service");
  ASSERT_EQ(services.size(), 3u);
  struct TCase {
    const char* name;
    const char* display;
    const char* state;
    const char* mode;
    bool started;
  };
  const TCase cases[] = {{"Spooler", "Print Spooler", "Running", "Auto", true},
                         {"Alerter", "Alerter", "Stopped", "Disabled", false},
                         {"Paused1", "Paused One", "Paused", "Boot", false}};
  // Services keep the host's order, so case i checks instance i.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Text(services[i], "Name"), cases[i].name);
    EXPECT_EQ(Text(services[i], "DisplayName"), cases[i].display);
    EXPECT_EQ(Text(services[i], "State"), cases[i].state);
    EXPECT_EQ(Text(services[i], "StartMode"), cases[i].mode);
    EXPECT_EQ(Value(services[i], "Started").Bool, cases[i].started);
  }
  EXPECT_EQ(Text(services[0], "PathName"), "C:\\spoolsv.exe");
  EXPECT_TRUE(Value(services[1], "PathName").IsNull);
}

// Builds one override property; cimType is a numeric CIM type code, and the cases use 8 for
// string, 11 for boolean, 18 for uint16, 19 for uint32 and 21 for uint64.
TLabWmiProperty Property(std::string name, int cimType, std::vector<std::string> values,
                         bool isArray = false) {
  TLabWmiProperty property;
  property.name = std::move(name);
  property.cimType = cimType;
  property.isArray = isArray;
  property.values = std::move(values);
  return property;
}

TEST(LabWmiView, OverridesReplaceMatchingInstancesAndAddTheRest) {
  TLabHost host = HandBuiltHost();
  // A property override with no value, marked null so it replaces the derived value with null.
  TLabWmiProperty assetTag = Property("SMBIOSAssetTag", 8, {});
  assetTag.isNull = true;
  host.overrides.wmiInstances = {
      // keyless, on a one-instance class: that instance
      {"Win32_SystemEnclosure", {Property("ChassisTypes", 18, {"3"}, true), assetTag}},
      // key matches (letter case ignored): replaces the named property only
      {"win32_logicaldisk", {Property("DeviceID", 8, {"c:"}), Property("FreeSpace", 21, {"1024"})}},
      // key of no derived disk: added
      {"Win32_LogicalDisk", {Property("DeviceID", 8, {"Z:"}), Property("DriveType", 19, {"3"})}},
      // a multi-instance class without its key: added, never merged
      {"Win32_Service", {Property("State", 8, {"Running"})}},
      // a property the class lacks, and a type the class does not have
      {"Win32_Processor",
       {Property("DeviceID", 8, {"CPU0"}), Property("MaxClockSpeed", 8, {"fast"}),
        Property("L2CacheSize", 19, {"4096"})}},
      {"Win32_BIOS", {Property("SerialNumber", 8, {"B-1"})}},
  };
  std::vector<TWmiObject> enclosure = Instances(host, "Win32_SystemEnclosure");
  ASSERT_EQ(enclosure.size(), 1u);
  const TWmiValue& chassis = Value(enclosure[0], "ChassisTypes");
  ASSERT_EQ(chassis.Items.size(), 1u);
  EXPECT_EQ(chassis.Items[0].Int, 3);
  EXPECT_TRUE(Value(enclosure[0], "SMBIOSAssetTag").IsNull);
  // Properties the override does not name keep their derived values.
  EXPECT_EQ(Text(enclosure[0], "Tag"), "System Enclosure 0");

  std::vector<TWmiObject> disks = Instances(host, "Win32_LogicalDisk");
  ASSERT_EQ(disks.size(), 4u);
  EXPECT_EQ(Text(disks[0], "DeviceID"), "C:");  // the derived key stays
  EXPECT_EQ(Text(disks[0], "FreeSpace"), "1024");
  // The size the override left alone is still the derived one.
  EXPECT_EQ(Text(disks[0], "Size"), "80014737408");
  EXPECT_EQ(Text(disks[3], "DeviceID"), "Z:");
  // The added instance carries its DeviceID as a key property.
  EXPECT_TRUE(disks[3].Find("DeviceID")->Key);

  std::vector<TWmiObject> services = Instances(host, "Win32_Service");
  // Three derived services plus the keyless override added as a fourth; the derived ones are
  // unchanged.
  ASSERT_EQ(services.size(), 4u);
  EXPECT_EQ(Text(services[1], "State"), "Stopped");

  std::vector<TWmiObject> cpus = Instances(host, "Win32_Processor");
  ASSERT_EQ(cpus.size(), 2u);
  // The override's string type replaces the class's own numeric type for MaxClockSpeed.
  EXPECT_EQ(Value(cpus[0], "MaxClockSpeed").Type, TCimType::String);
  EXPECT_EQ(Text(cpus[0], "MaxClockSpeed"), "fast");
  EXPECT_EQ(Value(cpus[0], "L2CacheSize").Int, 4096);
  // Only the processor whose key matched, CPU0, gains the extra property.
  EXPECT_EQ(cpus[1].Find("L2CacheSize"), nullptr);

  std::vector<TWmiObject> bios = Instances(host, "Win32_BIOS");
  ASSERT_EQ(bios.size(), 1u);
  // The BIOS override's SerialNumber shows on the single BIOS instance.
  EXPECT_EQ(Text(bios[0], "SerialNumber"), "B-1");
}

TEST(LabWmiView, ARemovalSectionTakesItsInstancesAway) {
  struct TCase {
    const char* name;
    std::vector<TLabWmiInstance> overrides;
    const char* className;
    std::size_t left;
  };
  // Each case puts only its own overrides on a fresh host; the third field marks a removal
  // section. A keyed removal takes away only the instance whose key matches, letter case ignored,
  // and a later section for the same class can add an instance again.
  const TCase cases[] = {
      {"one-instance class without keys",
       {{"Win32_OperatingSystem", {}, true}},
       "Win32_OperatingSystem",
       0},
      {"computer system", {{"Win32_ComputerSystem", {}, true}}, "Win32_ComputerSystem", 0},
      {"enclosure", {{"win32_systemenclosure", {}, true}}, "Win32_SystemEnclosure", 0},
      {"product", {{"Win32_ComputerSystemProduct", {}, true}}, "Win32_ComputerSystemProduct", 0},
      {"one disk by its key",
       {{"Win32_LogicalDisk", {Property("DeviceID", 8, {"c:"})}, true}},
       "Win32_LogicalDisk",
       2},
      {"a key no disk has",
       {{"Win32_LogicalDisk", {Property("DeviceID", 8, {"Q:"})}, true}},
       "Win32_LogicalDisk",
       3},
      {"a multi-instance class without its key removes nothing",
       {{"Win32_LogicalDisk", {}, true}},
       "Win32_LogicalDisk",
       3},
      {"removed, then given again",
       {{"Win32_OperatingSystem", {}, true},
        {"Win32_OperatingSystem", {Property("Caption", 8, {"Again"})}}},
       "Win32_OperatingSystem",
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLabHost host = HandBuiltHost();
    host.overrides.wmiInstances = c.overrides;
    EXPECT_EQ(Instances(host, c.className).size(), c.left);
  }
}

TEST(LabWmiView, UnknownClassAndHostileValues) {
  TLabHost host = HandBuiltHost();
  bool known = true;
  // A class the view does not know gives no instances and clears known.
  EXPECT_TRUE(LabWmiClass(host, "Win32_Printer", known).empty());
  EXPECT_FALSE(known);

  // Hostile facts: sizes that overflow once scaled to bytes, chassis codes outside the UInt16
  // range, an impossible date and a state with no name.
  host.hardware.memoryMB = UINT64_MAX;
  host.hardware.chassis = {-5, 70000, 9};
  host.disks[0].sizeMB = UINT64_MAX;
  host.os.installDate = {20000, 13, 40, 25, 61, 99};
  host.services[0].state = static_cast<TLabServiceState>(99);
  // Overrides that cannot hold their type: a non-number, an unknown type code, a non-boolean, an
  // array with a bad item, and two values on a non-array property.
  host.overrides.wmiInstances = {
      {"Win32_OperatingSystem",
       {Property("OSType", 18, {"not a number"}), Property("Debug", 77, {"x"}),
        Property("Primary", 11, {"maybe"}), Property("Flags", 19, {"1", "x"}, true),
        Property("Two", 8, {"a", "b"})}}};
  std::vector<TWmiObject> os = Instances(host, "Win32_OperatingSystem");
  ASSERT_EQ(os.size(), 1u);
  // Overflowing or invalid facts become null rather than wrapped or clamped values.
  EXPECT_TRUE(Value(os[0], "TotalVisibleMemorySize").IsNull);
  EXPECT_TRUE(Value(os[0], "InstallDate").IsNull);
  EXPECT_TRUE(Value(os[0], "OSType").IsNull);
  EXPECT_TRUE(Value(os[0], "Primary").IsNull);
  EXPECT_TRUE(Value(os[0], "Flags").IsNull);
  EXPECT_TRUE(Value(os[0], "Two").IsNull);
  // The unknown type code 77 keeps its text, while each value that fails its declared type becomes
  // null.
  EXPECT_EQ(Text(os[0], "Debug"), "x");
  EXPECT_TRUE(Value(Instances(host, "Win32_ComputerSystem")[0], "TotalPhysicalMemory").IsNull);
  EXPECT_TRUE(Value(Instances(host, "Win32_LogicalDisk")[0], "Size").IsNull);
  std::vector<TWmiObject> enclosure = Instances(host, "Win32_SystemEnclosure");
  const TWmiValue& chassis = Value(enclosure.at(0), "ChassisTypes");
  // Only 9 survives; -5 and 70000 fall outside UInt16.
  ASSERT_EQ(chassis.Items.size(), 1u);
  EXPECT_EQ(chassis.Items[0].Int, 9);
  // A service state with no name is shown as Unknown.
  EXPECT_EQ(Text(Instances(host, "Win32_Service")[0], "State"), "Unknown");
}

// Parses the WQL text, builds the named class's instances for the host, and lets RunWql filter and
// project them.
std::vector<TWmiObject> Query(const TLabHost& host, const std::string& text) {
  TWqlQuery query = ParseWql(text);
  bool known = false;
  std::vector<TWmiObject> instances = LabWmiClass(host, query.ClassName, known);
  EXPECT_TRUE(known) << text;
  return RunWql(query, instances);
}

TEST(LabWmiView, TheCollectionQueriesSelectWhatTheyShould) {
  TLabHost host = HandBuiltHost();
  std::vector<TWmiObject> adapters =
      Query(host, "SELECT * FROM Win32_NetworkAdapterConfiguration WHERE IPEnabled = TRUE");
  ASSERT_EQ(adapters.size(), 1u);
  EXPECT_EQ(Text(adapters[0], "Description"), "Intel LAN");

  std::vector<TWmiObject> disks =
      Query(host, "SELECT * FROM Win32_LogicalDisk WHERE DriveType = 3");
  ASSERT_EQ(disks.size(), 1u);
  // A disk's Caption is its drive letter.
  EXPECT_EQ(Text(disks[0], "Caption"), "C:");

  std::vector<TWmiObject> services =
      Query(host, "SELECT Name FROM Win32_Service WHERE State = \"Running\"");
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(Text(services[0], "Name"), "Spooler");

  // Selecting one property projects each instance down to that property alone; the array keeps
  // both chassis codes.
  std::vector<TWmiObject> enclosure = Query(host, "SELECT ChassisTypes FROM Win32_SystemEnclosure");
  ASSERT_EQ(enclosure.size(), 1u);
  ASSERT_EQ(enclosure[0].Properties.size(), 1u);
  EXPECT_EQ(enclosure[0].Properties[0].Value.Items.size(), 2u);
}

TEST(LabWmiView, DemoHostsGiveTheirFacts) {
  // The demo lab is loaded from disk, so these checks cover the loader's facts as well as the
  // view.
  TLab lab = LoadLab(kDemo);
  const TLabHost* dc = lab.FindHost("DEM-DC01");
  ASSERT_NE(dc, nullptr);
  TWmiObject os = Instances(*dc, "Win32_OperatingSystem").at(0);
  EXPECT_EQ(Text(os, "Caption"), "Microsoft(R) Windows(R) Server 2003, Standard Edition");
  EXPECT_EQ(Text(os, "Version"), "5.2.3790");
  EXPECT_EQ(Text(os, "SerialNumber"), "69035-941-7941776-37087");
  EXPECT_EQ(Text(os, "RegisteredUser"), "IT Department");
  EXPECT_EQ(Text(os, "Organization"), "Demo Industries");
  EXPECT_EQ(Text(os, "InstallDate"), "20090117173619.000000+000");
  EXPECT_EQ(Text(os, "LastBootUpTime"), "20110416074548.000000+000");
  EXPECT_EQ(Text(os, "TotalVisibleMemorySize"), "4194304");
  TWmiObject cs = Instances(*dc, "Win32_ComputerSystem").at(0);
  EXPECT_EQ(Texts(Value(cs, "Roles")),
            (std::vector<std::string>{"LM_Workstation", "LM_Server", "Primary_Domain_Controller",
                                      "Timesource", "NT", "Server_NT", "Potential_Browser",
                                      "Master_Browser"}));
  // Role 5: primary domain controller.
  EXPECT_EQ(Value(cs, "DomainRole").Int, 5);
  std::vector<TWmiObject> disks = Query(*dc, "SELECT * FROM Win32_LogicalDisk WHERE DriveType = 3");
  EXPECT_EQ(disks.size(), 2u);

  // Every demo host is checked against its own loaded facts, so the view and the loader must agree
  // host by host.
  for (const TLabHost& host : lab.Hosts()) {
    SCOPED_TRACE(host.name);
    TWmiObject system = Instances(host, "Win32_ComputerSystem").at(0);
    EXPECT_EQ(Text(system, "Name"), host.name);
    EXPECT_EQ(Text(system, "TotalPhysicalMemory"),
              std::to_string(host.hardware.memoryMB * 1024 * 1024));
    EXPECT_EQ(Value(system, "UserName").IsNull, host.user.name.empty());
    if (!host.user.name.empty()) {
      EXPECT_EQ(Text(system, "UserName"), host.user.domain + "\\" + host.user.name);
    }
    std::vector<TWmiObject> allDisks = Instances(host, "Win32_LogicalDisk");
    ASSERT_EQ(allDisks.size(), host.disks.size());
    for (std::size_t i = 0; i < host.disks.size(); ++i) {
      if (host.disks[i].type == TLabDiskType::NoMedia) {
        EXPECT_TRUE(Value(allDisks[i], "Size").IsNull);
      } else {
        // Shifting left by 20 multiplies by 1048576, the same MB-to-bytes scaling.
        EXPECT_EQ(Text(allDisks[i], "Size"), std::to_string(host.disks[i].sizeMB << 20));
        EXPECT_EQ(Text(allDisks[i], "FreeSpace"), std::to_string(host.disks[i].freeMB << 20));
      }
    }
    std::vector<TWmiObject> nics = Instances(host, "Win32_NetworkAdapterConfiguration");
    ASSERT_EQ(nics.size(), host.adapters.size());
    for (std::size_t i = 0; i < host.adapters.size(); ++i)
      EXPECT_EQ(Value(nics[i], "IPEnabled").Bool, host.adapters[i].address != 0);
    EXPECT_EQ(Instances(host, "Win32_Service").size(), host.services.size());
    EXPECT_EQ(Instances(host, "Win32_Processor").size(), host.processors.size());
  }
}

}  // namespace
}  // namespace quenlar
