#pragma once
// Layout of one record of the event log file: fixed 552-byte records, no header, no trailer,
// little-endian integers, length-prefixed Windows-1252 texts.
#include <cstddef>
#include <cstdint>

namespace quenlar {

inline constexpr std::size_t kEventRecordSize = 552;
inline constexpr std::uint32_t kEventRecordMarker = 0xF0F0F0F0u;

// Field offsets inside a record; every byte not covered by a field is zero.
inline constexpr std::size_t kEventSequenceOffset = 0;     // int64
inline constexpr std::size_t kEventLevelOffset = 8;        // int32
inline constexpr std::size_t kEventTimeOffset = 12;        // double (TDateTime)
inline constexpr std::size_t kEventMessageOffset = 20;     // length byte + 255 chars
inline constexpr std::size_t kEventComputerOffset = 340;   // length byte + 63 chars
inline constexpr std::size_t kEventProgramOffset = 404;    // length byte + 63 chars
inline constexpr std::size_t kEventProcedureOffset = 468;  // length byte + 63 chars
inline constexpr std::size_t kEventMarkerOffset = 548;     // uint32

inline constexpr std::size_t kEventMessageMaxChars = 255;
inline constexpr std::size_t kEventNameMaxChars = 63;

}  // namespace quenlar
