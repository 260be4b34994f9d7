/*
 * Converts the fixed-size binary computer records of the native store to and from
 * `TMachineInfoRec_QS2`. Texts are stored as a length byte followed by code page 1252 bytes, and
 * integers are stored little-endian. `EncodeUserBlock` with `ApplyUserBlock`, and
 * `EncodeHardware`, write the two parts of a record. `DecodeComputerRecord` first asks
 * `ComputerRecordDamage` whether the record can be read, then reads every field back. A check
 * value computed over the subnet mask and role bits guards the mask, the roles, the cluster name
 * and the CPU name; when it does not match, these read as zero or empty. `MatchKey` and
 * `StoredKey` give names one comparable uppercase form, and `ConvertLegacyComputer` moves an older
 * record layout into the current one.
 */
#include "storage/native/native_computer_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "inventory/machine_info_conversions.h"
#include "util/short_string.h"
#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar::native {

namespace {

// Processor counts beyond this can only come from a damaged record; reading them would try to
// build an absurd list.
constexpr std::int32_t kMaxProcessors = 4096;

// Drops every byte at or below the space character from both ends, including tabs and other
// control bytes; bytes above 127 are kept. For example, "  AB\t" becomes "AB", and a field of
// blanks becomes empty.
std::string_view TrimBytes(std::string_view bytes) {
  std::size_t begin = 0;
  std::size_t end = bytes.size();
  while (begin < end && static_cast<unsigned char>(bytes[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= ' ') --end;
  return bytes.substr(begin, end - begin);
}

// Changes only a to z. Code page 1252 letters above 127 keep their case, so keys compare without
// case only for ASCII letters.
std::string UpperAscii(std::string_view bytes) {
  std::string result(bytes);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

// The field's first byte is its stored length, capped at `maxChars`. For example, a length byte of
// 200 in a field of 15 characters reads 15 bytes. The field must hold `maxChars` bytes after its
// length byte.
std::string_view RawText(const std::uint8_t* field, std::size_t maxChars) {
  std::size_t length = std::min<std::size_t>(field[0], maxChars);
  return {reinterpret_cast<const char*>(field + 1), length};
}

// Turns a stored code page 1252 text into UTF-8 for the in-memory record.
std::string Text(const std::uint8_t* record, std::size_t offset, std::size_t maxChars) {
  return Cp1252ToUtf8(RawText(record + offset, maxChars));
}

// The Windows product dropped texts holding characters outside 7-bit ASCII in these fields.
std::string AsciiOnlyText(const std::uint8_t* record, std::size_t offset, std::size_t maxChars) {
  // Unlike `Text`, this returns the raw bytes without code page conversion, because every byte it
  // passes through is 7-bit ASCII.
  std::string_view raw = RawText(record + offset, maxChars);
  if (std::any_of(raw.begin(), raw.end(),
                  [](char c) { return static_cast<unsigned char>(c) > 127; })) {
    // A single byte above 127 empties the whole field, not just that character. For example, a
    // serial number holding "é" reads as "".
    return {};
  }
  return std::string(raw);
}

// The offset of a text field's length byte, its capacity in characters, and the name that damage
// messages quote.
struct TTextField {
  std::size_t offset;
  std::size_t maxChars;
  const char* name;
};

// Every text a record is read back with, in the order they are read.
constexpr TTextField kTextFields[] = {
    {kUserNameOffset, kUserNameChars, "UserName"},
    {kLogonDomainOffset, kShortTextChars, "LogonDomain"},
    {kLogonReservedOffset, kShortTextChars, "LogonReserved"},
    {kLoggedOnOffset, kShortTextChars, "LoggedOn"},
    {kNameOffset, kShortTextChars, "ComputerName"},
    {kCommentOffset, kCommentChars, "Comment"},
    {kModelOffset, kModelChars, "Model"},
    {kClusterNameOffset, kShortTextChars, "ClusterName"},
    {kServicePackOffset, kServicePackChars, "ServicePack"},
    {kIPTextOffset, kShortTextChars, "IPAddressText"},
    {kSerialOffset, kSerialChars, "SerialNumber"},
    {kManufacturerOffset, kManufacturerChars, "Manufacturer"},
    {kCPUIdOffset, kCPUIdChars, "CPUId"},
    {kCPUVendorOffset, kCPUVendorChars, "CPUVendor"},
    {kCPUNameOffset, kCPUNameChars, "CPUName"},
};

// An empty result means the length byte fits. Otherwise the result describes the overflow; for
// example, a length byte of 25 in a field of 20 characters yields "the text length 25 of field
// Model exceeds its 20 characters".
std::string LengthDamage(const std::uint8_t* record, std::size_t offset, std::size_t maxChars,
                         const char* field) {
  if (record[offset] <= maxChars) return {};
  return "the text length " + std::to_string(record[offset]) + " of field " + field +
         " exceeds its " + std::to_string(maxChars) + " characters";
}

std::string CountDamage(const char* field, std::int32_t value) {
  return std::string("field ") + field + " holds the impossible count " + std::to_string(value);
}

// Recomputes the check from the stored mask and role bits and compares it with the stored check
// value. Any change to one of the three fields makes the check fail, unless the new values happen
// to give the same remainder.
bool CheckValueMatches(const std::uint8_t* record) {
  return GetLE<std::uint32_t>(record + kCheckValueOffset) ==
         CheckValue(GetLE<std::uint32_t>(record + kSubnetMaskOffset),
                    GetLE<std::uint32_t>(record + kRoleBitsOffset));
}

// The x64 names are tested first, then IA64; anything else, including an empty identifier, counts
// as x86.
std::uint8_t ArchitectureFromIdentifier(std::string_view identifier) {
  if (ContainsText(identifier, "EM64T") || ContainsText(identifier, "INTEL64") ||
      ContainsText(identifier, "AMD64")) {
    return kCPUArchitectureX64;
  }
  if (ContainsText(identifier, "IA64")) return kCPUArchitectureItanium;
  return kCPUArchitectureX86;
}

}  // namespace

// Returns the first problem found, in this order: the text fields in `kTextFields` order, then the
// CPU count, then the drive count, then each drive letter. An empty result means
// `DecodeComputerRecord` can read the record without building impossible lists or reading past a
// text field.
std::string ComputerRecordDamage(const std::uint8_t* record) {
  const bool checked = CheckValueMatches(record);
  for (const TTextField& field : kTextFields) {
    // A cluster name is only read while the check value holds.
    if (field.offset == kClusterNameOffset && !checked) continue;
    std::string damage = LengthDamage(record, field.offset, field.maxChars, field.name);
    if (!damage.empty()) return damage;
  }
  const std::int32_t cpuCount = GetLE<std::int32_t>(record + kCPUCountOffset);
  // A negative count would become a huge size when cast for `resize`, and the upper bound rejects
  // absurd lists.
  if (cpuCount < 0 || cpuCount > kMaxProcessors) return CountDamage("CPUCount", cpuCount);
  const std::int32_t driveCount = GetLE<std::int32_t>(record + kDriveCountOffset);
  // Only negative drive counts are damage. A count above `kMaxDrives` is accepted because decoding
  // then reads no drives.
  if (driveCount < 0) return CountDamage("DriveCount", driveCount);
  // A count above ten reads no drives, so their letters do not matter.
  if (driveCount <= static_cast<std::int32_t>(kMaxDrives)) {
    // Only the letters of drives that will actually be read are checked.
    for (std::int32_t i = 0; i < driveCount; ++i) {
      std::string damage = LengthDamage(
          record, kDrivesOffset + static_cast<std::size_t>(i) * kDriveSize + kDriveLetterOffset,
          kDriveLetterChars, "DriveLetter");
      if (!damage.empty()) return damage;
    }
  }
  return {};
}

// Truncates toward zero to get whole days since `kDayNumberBase`. For example, a value of
// `kDayNumberBase` + 3.75 gives 3. The conversion to 16 bits reduces the day count modulo 65536.
std::uint16_t DayNumber(TDateTime value) {
  return static_cast<std::uint16_t>(static_cast<std::int64_t>(std::trunc(value - kDayNumberBase)));
}

// Gives the start of the stored day; the time of day is lost in `DayNumber`.
TDateTime DayNumberToDate(std::uint16_t day) {
  return static_cast<double>(day) + kDayNumberBase;
}

// The result is always less than `kCheckModulus`. `EncodeHardware` and `CheckValueMatches` must
// call this with the same two fields for a freshly written record to pass the check.
std::uint32_t CheckValue(std::uint32_t subnetMask, std::uint32_t roleBits) {
  const std::uint32_t sum = subnetMask + roleBits + kCheckAddend;  // wraps to 32 bits
  return sum % kCheckModulus;
}

// Produces the key the stored field would give for this name. The name is trimmed, converted to
// code page 1252, cut to the field's capacity, trimmed again because the cut can leave trailing
// blanks, and uppercased. For example, " pc-01 " gives "PC-01", the same key `StoredKey` reads
// from a stored "pc-01".
std::string MatchKey(std::string_view utf8, std::size_t maxChars) {
  std::string bytes = Utf8ToCp1252(Trim(utf8));
  if (bytes.size() > maxChars) bytes.resize(maxChars);
  return UpperAscii(TrimBytes(bytes));
}

// Reads the stored bytes without code page conversion, so the key compares with `MatchKey`'s code
// page 1252 bytes.
std::string StoredKey(const std::uint8_t* field, std::size_t maxChars) {
  return UpperAscii(TrimBytes(RawText(field, maxChars)));
}

std::string ComputerName(const std::uint8_t* record) {
  return GetShortString(record + kNameOffset, kShortTextChars);
}

// Zeroing the whole record first makes every count, flag, date and text start empty. Only the
// trimmed name and the creation day are then written.
void InitComputerRecord(std::uint8_t* record, std::string_view name, std::uint16_t today) {
  std::memset(record, 0, kComputerSize);
  PutShortString(record + kNameOffset, kShortTextChars, Trim(name));
  PutLE<std::uint16_t>(record + kCreatedDayOffset, today);
}

// The block starts zeroed. Its fields sit at the record's own offsets, because `ApplyUserBlock`
// copies it byte for byte into the record.
TUserBlock EncodeUserBlock(const TMachineInfoRec_QS2& info) {
  TUserBlock block{};
  std::uint8_t* at = block.data();
  PutShortString(at + kUserNameOffset, kUserNameChars, info.UserName);
  PutShortString(at + kLogonDomainOffset, kShortTextChars, info.LogonDomain);
  PutShortString(at + kLogonReservedOffset, kShortTextChars, info.LogonReserved);
  // This field is read back as `LogonServer`, and `DecodeComputerRecord` counts a computer as
  // logged on only when that field is not empty. So "." marks a user as present, and a blank user
  // name clears the mark.
  PutShortString(at + kLoggedOnOffset, kShortTextChars, Trim(info.UserName).empty() ? "" : ".");
  return block;
}

// Copies the block from the user name on, or from the logon domain on when the block's user name
// is blank. A record therefore keeps its last known user while the domain, reserved and logged-on
// fields are overwritten.
void ApplyUserBlock(std::uint8_t* record, const TUserBlock& block) {
  const bool keepUser = TrimBytes(RawText(block.data() + kUserNameOffset, kUserNameChars)).empty();
  const std::size_t from = keepUser ? kLogonDomainOffset : kUserNameOffset;
  std::memcpy(record + from, block.data() + from, kUserBlockSize - from);
}

void EncodeHardware(const TMachineInfoRec_QS2& info, std::uint8_t* record) {
  // Clears everything from the platform to the hardware date, so values from an earlier encode do
  // not survive. For example, a second drive is removed when the new information has only one. The
  // date fields from `kLastHWOffset` on are kept.
  std::memset(record + kPlatformOffset, 0, kLastHWOffset - kPlatformOffset);
  PutLE<std::int32_t>(record + kPlatformOffset, info.PlatformID);
  PutShortString(record + kNameOffset, kShortTextChars, Trim(info.ComputerName));
  PutLE<std::int32_t>(record + kMajorOffset, info.VersionMajor);
  PutLE<std::int32_t>(record + kMinorOffset, info.VersionMinor);
  PutLE<std::uint32_t>(record + kServerTypeOffset, info.sv101Type);
  PutShortString(record + kCommentOffset, kCommentChars, info.Comment);
  // A cluster name is stored only for cluster members; otherwise the field is written empty.
  PutShortString(record + kClusterNameOffset, kShortTextChars,
                 info.CluIsCluster ? std::string_view(info.CluClusterName) : std::string_view());
  std::uint32_t roles = 0;
  if (info.IsWinsServer) roles |= kRoleWins;
  if (info.IsDNSServer) roles |= kRoleDns;
  if (info.IsDHCPServer) roles |= kRoleDhcp;
  if (info.CluIsCluster) roles |= kRoleClusterMember;
  if (info.CluIsVirtual) roles |= kRoleVirtual;
  PutLE<std::uint32_t>(record + kSubnetMaskOffset, info.NetworkSubnetMask);
  PutLE<std::uint32_t>(record + kRoleBitsOffset, roles);
  // Computing the check from the same mask and role bits just written means a freshly encoded
  // record always passes `CheckValueMatches`.
  PutLE<std::uint32_t>(record + kCheckValueOffset, CheckValue(info.NetworkSubnetMask, roles));
  PutShortString(record + kManufacturerOffset, kManufacturerChars, info.Manufacturer);
  PutShortString(record + kIPTextOffset, kShortTextChars, info.IPAddressText);
  PutShortString(record + kServicePackOffset, kServicePackChars, info.OSServicePackVersion);

  PutLE<std::uint32_t>(record + kIPAddressOffset, info.NetworkInfoIP);
  // Stores the low 48 bits of the MAC with the most significant byte first. For example,
  // 0x001122334455 becomes the bytes 00 11 22 33 44 55. Any higher bits are dropped.
  for (int i = 0; i < 6; ++i) {
    record[kMACOffset + i] = static_cast<std::uint8_t>(
        (static_cast<std::uint64_t>(info.NetworkInfoMAC) >> (8 * (5 - i))) & 0xFF);
  }
  PutShortString(record + kSerialOffset, kSerialChars, info.SerialNumber);
  PutShortString(record + kModelOffset, kModelChars, info.Model);

  // Only the first CPU's clock, identifier, vendor and name are kept, together with the CPU count,
  // and decoding gives every CPU those values. With no CPUs, the count stays zero from the
  // clearing above.
  if (!info.CPUs.empty()) {
    const TCPUInfoRec_QS2& cpu = info.CPUs.front();
    PutLE<std::int32_t>(record + kCPUClockOffset, cpu.MHz);
    PutLE<std::int32_t>(record + kCPUCountOffset, static_cast<std::int32_t>(info.CPUs.size()));
    PutShortString(record + kCPUIdOffset, kCPUIdChars, cpu.IDString);
    PutShortString(record + kCPUVendorOffset, kCPUVendorChars, cpu.VendorID);
    PutShortString(record + kCPUNameOffset, kCPUNameChars, cpu.ProcessorNameString);
  }
  PutLE<std::uint32_t>(record + kMemoryOffset, static_cast<std::uint32_t>(info.MemTotalPhysicalMB));

  // Removable drives are skipped, and at most `kMaxDrives` drives are stored. The stored count is
  // the number written, not the number of drives reported.
  std::int32_t count = 0;
  for (const TDriveInfoRec_QS2& drive : info.Drives) {
    if (drive.IsRemovable) continue;
    if (count == static_cast<std::int32_t>(kMaxDrives)) break;
    std::uint8_t* entry = record + kDrivesOffset + static_cast<std::size_t>(count) * kDriveSize;
    PutLE<std::uint32_t>(entry + kDriveSizeMBOffset, static_cast<std::uint32_t>(drive.SizeMB));
    PutLE<std::uint32_t>(entry + kDriveFreeMBOffset, static_cast<std::uint32_t>(drive.FreeMB));
    PutShortString(entry + kDriveLetterOffset, kDriveLetterChars, drive.DriveLetter);
    ++count;
  }
  PutLE<std::int32_t>(record + kDriveCountOffset, count);
}

// Throws `ENativeStoreError` naming the position and the damage before anything is written to
// `info`, so `info` is unchanged when the record is rejected.
void DecodeComputerRecord(const std::uint8_t* record, long position, TMachineInfoRec_QS2& info) {
  const std::string damage = ComputerRecordDamage(record);
  if (!damage.empty()) {
    throw ENativeStoreError("Damaged computer record at position " + std::to_string(position) +
                            ": " + damage);
  }
  info = TMachineInfoRec_QS2{};
  std::uint32_t mask = GetLE<std::uint32_t>(record + kSubnetMaskOffset);
  std::uint32_t roles = GetLE<std::uint32_t>(record + kRoleBitsOffset);
  std::uint32_t check = GetLE<std::uint32_t>(record + kCheckValueOffset);
  const bool checked = CheckValueMatches(record);
  // With a failed check the mask and roles read as zero. Setting `check` to `kCheckResetValue`
  // also suppresses the CPU names further down.
  if (!checked) {
    mask = 0;
    roles = 0;
    check = kCheckResetValue;
  }

  info.UserName = Text(record, kUserNameOffset, kUserNameChars);
  info.LogonDomain = Text(record, kLogonDomainOffset, kShortTextChars);
  info.LogonReserved = Text(record, kLogonReservedOffset, kShortTextChars);
  info.LogonServer = Text(record, kLoggedOnOffset, kShortTextChars);
  info.PlatformID = GetLE<std::int32_t>(record + kPlatformOffset);
  info.ComputerName = Text(record, kNameOffset, kShortTextChars);
  info.VersionMajor = GetLE<std::int32_t>(record + kMajorOffset);
  info.VersionMinor = GetLE<std::int32_t>(record + kMinorOffset);
  info.sv101Type = GetLE<std::uint32_t>(record + kServerTypeOffset);
  info.Comment = Text(record, kCommentOffset, kCommentChars);

  info.NetworkInfoIP = GetLE<std::uint32_t>(record + kIPAddressOffset);
  info.NetworkSubnetMask = mask;
  // The gateway is not stored in the record, so it always reads as zero.
  info.NetworkInfoGateway = 0;
  info.IsWinsServer = (roles & kRoleWins) != 0;
  info.IsDNSServer = (roles & kRoleDns) != 0;
  info.IsDHCPServer = (roles & kRoleDhcp) != 0;
  info.CluIsCluster = (roles & kRoleClusterMember) != 0;
  const std::string model = AsciiOnlyText(record, kModelOffset, kModelChars);
  // A computer counts as virtual when its stored flag is set or its ASCII-only model is recognized
  // by `IsVirtualModel`.
  info.CluIsVirtual = (roles & kRoleVirtual) != 0 || IsVirtualModel(model);
  if (checked) info.CluClusterName = Text(record, kClusterNameOffset, kShortTextChars);
  std::uint64_t mac = 0;
  // Reverses the encoding's byte order: the first stored byte ends up as the most significant of
  // the 48 bits.
  for (int i = 0; i < 6; ++i) mac = (mac << 8) | record[kMACOffset + i];
  info.NetworkInfoMAC = static_cast<std::int64_t>(mac);

  info.OSServicePackVersion = AsciiOnlyText(record, kServicePackOffset, kServicePackChars);
  info.IPAddressText = AsciiOnlyText(record, kIPTextOffset, kShortTextChars);
  info.SerialNumber = Trim(AsciiOnlyText(record, kSerialOffset, kSerialChars));
  info.Model = Trim(model);
  info.Manufacturer = Trim(AsciiOnlyText(record, kManufacturerOffset, kManufacturerChars));
  // The product name is not stored; it is derived from the platform, version numbers and server
  // type.
  OSNameFromVersion(info.PlatformID, info.VersionMajor, info.VersionMinor, info.sv101Type,
                    info.OSProductName);

  const std::string identifier = Text(record, kCPUIdOffset, kCPUIdChars);
  const std::string vendor = Text(record, kCPUVendorOffset, kCPUVendorChars);
  const std::string cpuName = Text(record, kCPUNameOffset, kCPUNameChars);
  info.CPUAchitecture = ArchitectureFromIdentifier(identifier);
  // `ComputerRecordDamage` has already bounded the count to 0 through `kMaxProcessors`, so the
  // cast cannot produce a huge size.
  info.CPUs.resize(static_cast<std::size_t>(GetLE<std::int32_t>(record + kCPUCountOffset)));
  for (TCPUInfoRec_QS2& cpu : info.CPUs) {
    cpu.MHz = GetLE<std::int32_t>(record + kCPUClockOffset);
    cpu.IDString = identifier;
    cpu.VendorID = vendor;
    // The CPU name is left empty whenever `check` equals `kCheckResetValue`, which is always the
    // case once the check value has failed.
    if (check != kCheckResetValue) cpu.ProcessorNameString = cpuName;
    cpu.FeatureSet = 0;
  }

  const std::uint32_t memory = GetLE<std::uint32_t>(record + kMemoryOffset);
  // A stored value above `kMemoryBytesThreshold` is taken as bytes and converted to MB; any other
  // value is already in MB.
  info.MemTotalPhysicalMB = static_cast<std::int32_t>(
      memory > kMemoryBytesThreshold ? BytesToMB(memory) : static_cast<std::int64_t>(memory));

  const std::int32_t driveCount = GetLE<std::int32_t>(record + kDriveCountOffset);
  // A count above `kMaxDrives` leaves the drive list empty, and a negative count was rejected
  // earlier.
  if (driveCount <= static_cast<std::int32_t>(kMaxDrives)) {
    info.Drives.resize(static_cast<std::size_t>(driveCount));
    for (std::size_t i = 0; i < info.Drives.size(); ++i) {
      const std::uint8_t* entry = record + kDrivesOffset + i * kDriveSize;
      TDriveInfoRec_QS2& drive = info.Drives[i];
      drive.SizeMB = GetLE<std::uint32_t>(entry + kDriveSizeMBOffset);
      drive.FreeMB = GetLE<std::uint32_t>(entry + kDriveFreeMBOffset);
      // Integer percentage, truncated. For example, 250 MB free of 1000 MB gives 25, and a zero
      // size or zero free space gives 0.
      drive.FreePerc = (drive.FreeMB == 0 || drive.SizeMB == 0)
                           ? 0
                           : static_cast<std::int32_t>(drive.FreeMB * 100 / drive.SizeMB);
      drive.DriveLetter = Cp1252ToUtf8(RawText(entry + kDriveLetterOffset, kDriveLetterChars));
      // Only fixed drives are ever stored, so every drive read back is marked as not removable.
      drive.IsRemovable = false;
    }
  }

  info.AddedDate = DayNumberToDate(GetLE<std::uint16_t>(record + kCreatedDayOffset));
  const bool deleted = ComputerDeletedFlag(record);
  // The deleted day is read only when the deleted flag is set; otherwise `DeletedDate` keeps the
  // reset record's default.
  if (deleted) info.DeletedDate = DayNumberToDate(GetLE<std::uint16_t>(record + kDeletedDayOffset));
  info.LastHWUpdate = ComputerDate(record, kLastHWOffset);
  info.LastSWUpdate = ComputerDate(record, kLastSWOffset);
  info.LastUserUpdate = ComputerDate(record, kLastUserOffset);
  info.LastOnline = ComputerDate(record, kLastOnlineOffset);
  info.IsOnline = ComputerOnlineFlag(record);
  // A computer counts as logged on only when it is online and the stored logged-on text is neither
  // empty nor "Not Logged On".
  info.IsLoggedOn =
      info.IsOnline && !info.LogonServer.empty() && info.LogonServer != "Not Logged On";
}

// Builds a current record from a legacy one. Both layouts share the head and the tail at the same
// offsets, one block moves to a new offset, and every byte not copied stays zero. The deleted flag
// and day are then cleared and the creation day is set to `today`, so a converted computer counts
// as active and newly added.
void ConvertLegacyComputer(const std::uint8_t* legacy, std::uint8_t* record, std::uint16_t today) {
  std::memset(record, 0, kComputerSize);
  std::memcpy(record, legacy, kLegacyKeptHead);
  std::memcpy(record + kLegacyMovedTo, legacy + kLegacyMovedFrom, kLegacyMovedSize);
  std::memcpy(record + kLegacyKeptTail, legacy + kLegacyKeptTail,
              kLegacyComputerSize - kLegacyKeptTail);
  record[kDeletedOffset] = 0;
  PutLE<std::uint16_t>(record + kDeletedDayOffset, 0);
  PutLE<std::uint16_t>(record + kCreatedDayOffset, today);
}

}  // namespace quenlar::native
