#pragma once
// Layout of the native inventory store: three files of fixed-size records (computers, software
// titles, installations), each behind a 230-byte header. Little-endian numbers; texts are one
// length byte and up to k Windows-1252 characters in k + 1 bytes; date-times are doubles;
// a day number counts days since 1 January 2000. docs/native_store.md describes the formats.
#include <cstddef>
#include <cstdint>

namespace quenlar::native {

// File header.
inline constexpr std::size_t kHeaderSize = 230;
inline constexpr std::size_t kHeaderKindOffset = 0;          // int32
inline constexpr std::size_t kHeaderVersionOffset = 4;       // int32
inline constexpr std::size_t kHeaderTagOffset = 8;           // text <= 64
inline constexpr std::size_t kHeaderDescriptionOffset = 73;  // text <= 128
inline constexpr std::size_t kHeaderCreatedOffset = 202;     // date-time
inline constexpr std::size_t kHeaderLastSavedOffset = 210;   // date-time
inline constexpr std::size_t kHeaderImportedOffset = 218;    // date-time
inline constexpr std::size_t kHeaderImportFlagOffset =
    226;  // int32; its upper half (228..229) is the reserved word
inline constexpr std::size_t kHeaderTagChars = 64;
inline constexpr std::size_t kHeaderDescriptionChars = 128;

inline constexpr std::int32_t kKindComputers = 1;
inline constexpr std::int32_t kKindTitles = 2;
inline constexpr std::int32_t kKindInstalls = 3;
inline constexpr std::int32_t kFormatVersion = 2;
inline constexpr std::int32_t kLegacyFormatVersion = 1;  // the previous generation's ".DAT"
inline constexpr const char* kTagComputers = "MachineInfo";
inline constexpr const char* kTagTitles = "SoftwareTitles";
inline constexpr const char* kTagInstalls = "InstallInfo";
inline constexpr const char* kImportedFromPrefix = "Imported from:";

// Computer record.
inline constexpr std::size_t kComputerSize = 765;
inline constexpr std::size_t kUserNameOffset = 0;        // text <= 32
inline constexpr std::size_t kLogonDomainOffset = 33;    // text <= 16
inline constexpr std::size_t kLogonReservedOffset = 50;  // text <= 16
inline constexpr std::size_t kLoggedOnOffset = 67;       // text <= 16: "." when a user is known
inline constexpr std::size_t kUserBlockSize = 84;
inline constexpr std::size_t kPlatformOffset = 84;       // int32
inline constexpr std::size_t kNameOffset = 88;           // text <= 16
inline constexpr std::size_t kMajorOffset = 105;         // int32
inline constexpr std::size_t kMinorOffset = 109;         // int32
inline constexpr std::size_t kServerTypeOffset = 113;    // uint32
inline constexpr std::size_t kCommentOffset = 117;       // text <= 28
inline constexpr std::size_t kClusterNameOffset = 146;   // text <= 16
inline constexpr std::size_t kSubnetMaskOffset = 163;    // uint32
inline constexpr std::size_t kRoleBitsOffset = 167;      // uint32
inline constexpr std::size_t kCheckValueOffset = 171;    // uint32
inline constexpr std::size_t kManufacturerOffset = 175;  // text <= 20
inline constexpr std::size_t kIPTextOffset = 196;        // text <= 16
inline constexpr std::size_t kServicePackOffset = 213;   // text <= 32
inline constexpr std::size_t kIPAddressOffset = 246;     // uint32
inline constexpr std::size_t kMACOffset = 250;           // 6 bytes, first octet first
inline constexpr std::size_t kSerialOffset = 256;        // text <= 20
inline constexpr std::size_t kModelOffset = 277;         // text <= 19
inline constexpr std::size_t kCPUClockOffset = 297;      // int32, MHz
inline constexpr std::size_t kCPUCountOffset = 301;      // int32
inline constexpr std::size_t kCPUIdOffset = 305;         // text <= 64
inline constexpr std::size_t kCPUVendorOffset = 370;     // text <= 12
inline constexpr std::size_t kCPUNameOffset = 383;       // text <= 48
inline constexpr std::size_t kMemoryOffset = 435;        // uint32, MB (old records: bytes)
inline constexpr std::size_t kMemoryBlockEnd = 463;      // six further values, written as 0
inline constexpr std::size_t kDriveCountOffset = 463;    // int32
inline constexpr std::size_t kDrivesOffset = 467;        // ten entries of 26 bytes
inline constexpr std::size_t kLastHWOffset = 727;        // date-time
inline constexpr std::size_t kLastSWOffset = 735;        // date-time
inline constexpr std::size_t kLastUserOffset = 743;      // date-time
inline constexpr std::size_t kOnlineOffset = 751;        // byte
inline constexpr std::size_t kLastOnlineOffset = 752;    // date-time
inline constexpr std::size_t kDeletedOffset = 760;       // byte
inline constexpr std::size_t kDeletedDayOffset = 761;    // uint16 day number
inline constexpr std::size_t kCreatedDayOffset = 763;    // uint16 day number

inline constexpr std::size_t kUserNameChars = 32;
inline constexpr std::size_t kShortTextChars = 16;  // domain, reserved, marker, names, IP text
inline constexpr std::size_t kCommentChars = 28;
inline constexpr std::size_t kManufacturerChars = 20;
inline constexpr std::size_t kServicePackChars = 32;
inline constexpr std::size_t kSerialChars = 20;
inline constexpr std::size_t kModelChars = 19;
inline constexpr std::size_t kCPUIdChars = 64;
inline constexpr std::size_t kCPUVendorChars = 12;
inline constexpr std::size_t kCPUNameChars = 48;

// Drive entry.
inline constexpr std::size_t kDriveSize = 26;
inline constexpr std::size_t kMaxDrives = 10;
inline constexpr std::size_t kDriveSizeMBOffset = 0;   // uint32
inline constexpr std::size_t kDriveFreeMBOffset = 4;   // uint32
inline constexpr std::size_t kDriveLetterOffset = 21;  // text <= 4
inline constexpr std::size_t kDriveLetterChars = 4;

// Role bits.
inline constexpr std::uint32_t kRoleWins = 1;
inline constexpr std::uint32_t kRoleDns = 2;
inline constexpr std::uint32_t kRoleDhcp = 4;
inline constexpr std::uint32_t kRoleClusterMember = 8;
inline constexpr std::uint32_t kRoleVirtual = 16;

// Check value over the subnet mask and the role bits: (mask + roles + addend) wrapped to 32
// bits, modulo 0xFFFFFFFF. The reset value can never be a valid check value, so a record once
// found damaged stays recognisable as such.
inline constexpr std::uint32_t kCheckAddend = 0x5155454Eu;  // "QUEN"
inline constexpr std::uint32_t kCheckModulus = 0xFFFFFFFFu;
inline constexpr std::uint32_t kCheckResetValue = 0xFFFFFFFFu;

// Old records held the physical memory in bytes; values above this are taken as bytes.
inline constexpr std::uint32_t kMemoryBytesThreshold = 15728640;

// The previous generation's computer record and how it maps onto the current one.
inline constexpr std::size_t kLegacyComputerSize = 760;
inline constexpr std::size_t kLegacyKeptHead = 246;   // bytes 0..245 keep their offsets
inline constexpr std::size_t kLegacyMovedFrom = 246;  // bytes 246..411 ...
inline constexpr std::size_t kLegacyMovedSize = 166;
inline constexpr std::size_t kLegacyMovedTo = 297;   // ... move to 297..462
inline constexpr std::size_t kLegacyKeptTail = 463;  // bytes 463..759 keep their offsets

// Title record.
inline constexpr std::size_t kTitleSize = 134;
inline constexpr std::size_t kTitleDeletedOffset = 0;       // byte
inline constexpr std::size_t kTitleTextOffset = 1;          // text <= 128
inline constexpr std::size_t kTitleDeletedDayOffset = 130;  // uint16
inline constexpr std::size_t kTitleCreatedDayOffset = 132;  // uint16
inline constexpr std::size_t kTitleChars = 128;

// Installation record.
inline constexpr std::size_t kInstallSize = 13;
inline constexpr std::size_t kInstallDeletedOffset = 0;     // byte
inline constexpr std::size_t kInstallDeletedDayOffset = 1;  // uint16
inline constexpr std::size_t kInstallCreatedDayOffset = 3;  // uint16
inline constexpr std::size_t kInstallComputerOffset =
    5;                                                 // uint32, byte offset in the computers data
inline constexpr std::size_t kInstallTitleOffset = 9;  // uint32, byte offset in the titles data

// Day numbers count from 1 January 2000, date-time 36526.
inline constexpr double kDayNumberBase = 36526.0;

}  // namespace quenlar::native
