#pragma once
// Layout of one record of the scan statistics file: fixed 140-byte records, no header,
// little-endian integers, IEEE single and double precision numbers. Encoding and decoding are
// pure functions over byte buffers.
#include <array>
#include <cstddef>
#include <cstdint>

#include "storage/stats/quenlar_server_stats.h"

namespace quenlar {

inline constexpr std::size_t kStatsRecordSize = 140;
inline constexpr std::uint32_t kStatsRecordMarker = 0xF0F0F0F0u;

inline constexpr std::size_t kStatsSequenceOffset = 0;  // int64
inline constexpr std::size_t kStatsMarkerOffset = 8;    // uint32
inline constexpr std::size_t kStatsTimeOffset = 12;     // double (TDateTime)

// The field groups, each of one type; every byte not holding a sample field is zero.
inline constexpr std::size_t kStatsBytesOffset = 20;  // 24 single bytes: utilisations, shares
inline constexpr std::size_t kStatsBytesCount = 24;
inline constexpr std::size_t kStatsWordsOffset = 44;  // 16 uint16: counts, echo time
inline constexpr std::size_t kStatsWordsCount = 16;
inline constexpr std::size_t kStatsLongsOffset = 76;  // 4 uint32, all reserved
inline constexpr std::size_t kStatsLongsCount = 4;
inline constexpr std::size_t kStatsSinglesOffset = 92;  // 12 float: storage, software, duration
inline constexpr std::size_t kStatsSinglesCount = 12;

using TStatsRecordBytes = std::array<std::uint8_t, kStatsRecordSize>;

// The sample's sequence number and marker are copied as they are; the append sets both.
TStatsRecordBytes EncodeStatsRecord(const TzsQuenlarServerStats& sample);
// Reads kStatsRecordSize bytes at `record`; the reserved areas are ignored.
TzsQuenlarServerStats DecodeStatsRecord(const std::uint8_t* record);

std::uint32_t StatsRecordMarker(const std::uint8_t* record);
TDateTime StatsRecordTime(const std::uint8_t* record);

}  // namespace quenlar
