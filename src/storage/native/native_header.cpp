#include "storage/native/native_header.h"

#include "util/byte_order.h"
#include "util/short_string.h"

namespace quenlar::native {

std::int32_t HeaderKind(const THeaderBytes& header) {
  return GetLE<std::int32_t>(header.data() + kHeaderKindOffset);
}

std::int32_t HeaderVersion(const THeaderBytes& header) {
  return GetLE<std::int32_t>(header.data() + kHeaderVersionOffset);
}

std::string HeaderTag(const THeaderBytes& header) {
  return GetShortString(header.data() + kHeaderTagOffset, kHeaderTagChars);
}

std::string HeaderDescription(const THeaderBytes& header) {
  return GetShortString(header.data() + kHeaderDescriptionOffset, kHeaderDescriptionChars);
}

TDateTime HeaderCreated(const THeaderBytes& header) {
  return GetLE<double>(header.data() + kHeaderCreatedOffset);
}

TDateTime HeaderLastSaved(const THeaderBytes& header) {
  return GetLE<double>(header.data() + kHeaderLastSavedOffset);
}

TDateTime HeaderImported(const THeaderBytes& header) {
  return GetLE<double>(header.data() + kHeaderImportedOffset);
}

std::int32_t HeaderImportFlag(const THeaderBytes& header) {
  return GetLE<std::int32_t>(header.data() + kHeaderImportFlagOffset);
}

void SetHeaderIdentity(THeaderBytes& header, std::int32_t kind, std::int32_t version,
                       std::string_view tag) {
  PutLE<std::int32_t>(header.data() + kHeaderKindOffset, kind);
  PutLE<std::int32_t>(header.data() + kHeaderVersionOffset, version);
  PutShortString(header.data() + kHeaderTagOffset, kHeaderTagChars, tag);
}

void SetHeaderDescription(THeaderBytes& header, std::string_view description) {
  PutShortString(header.data() + kHeaderDescriptionOffset, kHeaderDescriptionChars, description);
}

void SetHeaderCreated(THeaderBytes& header, TDateTime value) {
  PutLE<double>(header.data() + kHeaderCreatedOffset, value);
}

void SetHeaderLastSaved(THeaderBytes& header, TDateTime value) {
  PutLE<double>(header.data() + kHeaderLastSavedOffset, value);
}

void SetHeaderImported(THeaderBytes& header, TDateTime value, std::int32_t flag) {
  PutLE<double>(header.data() + kHeaderImportedOffset, value);
  PutLE<std::int32_t>(header.data() + kHeaderImportFlagOffset, flag);
}

}  // namespace quenlar::native
