/*
 * Copies values byte for byte with memcpy, so a field can sit at any offset in a record without
 * alignment. PutLE only compiles on a little-endian host, where native order is already the file's
 * order.
 */
#pragma once
// Little-endian field access inside fixed-size record buffers.
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace quenlar {

template <typename T>
inline void PutLE(std::uint8_t* at, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "little-endian host expected");
  std::memcpy(at, &value, sizeof(T));
}

template <typename T>
inline T GetLE(const std::uint8_t* at) {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

}  // namespace quenlar
