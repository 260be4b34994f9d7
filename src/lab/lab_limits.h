#pragma once
// The bounds a lab file must keep. They are generous for real data and stop hostile data early:
// nothing larger is ever held in memory.
#include <cstddef>
#include <cstdint>

namespace quenlar {

inline constexpr std::size_t kLabMaxFileBytes = 8 * 1024 * 1024;  // one lab file
inline constexpr std::size_t kLabMaxLineBytes = 4096;             // one line, without its break
inline constexpr std::size_t kLabMaxTextBytes = 1024;             // one text value
inline constexpr std::size_t kLabMaxNameChars = 15;  // computer and domain names (NetBIOS)
inline constexpr std::size_t kLabMaxKeyChars = 256;  // service, share, account, group names
inline constexpr std::size_t kLabMaxHosts = 100000;
inline constexpr std::size_t kLabMaxProcessors = 64;
inline constexpr std::size_t kLabMaxAdapters = 16;
inline constexpr std::size_t kLabMaxSoftware = 20000;
inline constexpr std::size_t kLabMaxServices = 4096;
inline constexpr std::size_t kLabMaxShares = 1024;
inline constexpr std::size_t kLabMaxClusterNodes = 32;
inline constexpr std::size_t kLabMaxListItems = 1024;  // items of one comma-separated value
inline constexpr int kLabMaxDelayMs = 60000;
// The most memory the Windows versions of the lab can address (2 TB, Windows Server 2008 R2).
inline constexpr std::int64_t kLabMaxMemoryMB = 2 * 1024 * 1024;

}  // namespace quenlar
