/*
 * Builds the TRegValue payloads the lab hives store: strings as their bytes plus one zero byte,
 * DWORDs as four bytes least significant first, multi-strings as zero-terminated items closed by
 * one more zero, and binaries as given.
 */
#include "lab/lab_registry_values.h"

namespace quenlar {

namespace {

TRegValue Text(TRegDataType type, const std::string& text) {
  TRegValue value{type, {text.begin(), text.end()}};
  value.data.push_back(0);
  return value;
}

}  // namespace

TRegValue LabRegString(const std::string& text) {
  return Text(TRegDataType::String, text);
}

TRegValue LabRegExpandString(const std::string& text) {
  return Text(TRegDataType::ExpandString, text);
}

TRegValue LabRegDword(std::uint32_t number) {
  TRegValue value{TRegDataType::Integer, {}};
  // 0x12345678 is stored as the bytes 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8) {
    value.data.push_back(static_cast<std::uint8_t>(number >> shift));
  }
  return value;
}

TRegValue LabRegMultiString(const std::vector<std::string>& items) {
  TRegValue value{TRegDataType::MultiString, {}};
  for (const std::string& item : items) {
    value.data.insert(value.data.end(), item.begin(), item.end());
    value.data.push_back(0);
  }
  // {"a","b"} becomes a\0b\0\0; an empty list becomes a single zero byte.
  value.data.push_back(0);
  return value;
}

TRegValue LabRegBinary(std::vector<std::uint8_t> bytes) {
  return TRegValue{TRegDataType::Binary, std::move(bytes)};
}

std::string LabDottedAddress(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace quenlar
