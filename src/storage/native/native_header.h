#pragma once
// The 230-byte header in front of each data file, kept as raw bytes so that a loaded header is
// written back unchanged apart from the fields a save sets.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/native/native_store_format.h"
#include "util/date_time.h"

namespace quenlar::native {

using THeaderBytes = std::array<std::uint8_t, kHeaderSize>;

std::int32_t HeaderKind(const THeaderBytes& header);
std::int32_t HeaderVersion(const THeaderBytes& header);
std::string HeaderTag(const THeaderBytes& header);
std::string HeaderDescription(const THeaderBytes& header);
TDateTime HeaderCreated(const THeaderBytes& header);
TDateTime HeaderLastSaved(const THeaderBytes& header);
TDateTime HeaderImported(const THeaderBytes& header);
std::int32_t HeaderImportFlag(const THeaderBytes& header);

void SetHeaderIdentity(THeaderBytes& header, std::int32_t kind, std::int32_t version,
                       std::string_view tag);
void SetHeaderDescription(THeaderBytes& header, std::string_view description);
void SetHeaderCreated(THeaderBytes& header, TDateTime value);
void SetHeaderLastSaved(THeaderBytes& header, TDateTime value);
void SetHeaderImported(THeaderBytes& header, TDateTime value, std::int32_t flag);

}  // namespace quenlar::native
