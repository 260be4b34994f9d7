#pragma once
// The 230-byte header in front of each data file, kept as raw bytes so that a loaded header is
// written back unchanged apart from the fields a save sets.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Splits a whole data file into its header and its data part of whole `recordSize`-byte
// records; false with the reason when the file is too short or ends in part of a record.
bool SplitDataFile(std::vector<std::uint8_t>& bytes, std::size_t recordSize, THeaderBytes& header,
                   std::vector<std::uint8_t>& data, std::string& reason);

// Empty when every value the store relies on can be right; otherwise what is wrong, e.g. "its
// header holds the impossible last-save date-time nan (offset 210)". Kind, version and the
// reserved bytes are not judged: the Windows product never examined them either.
std::string HeaderProblem(const THeaderBytes& header);

void SetHeaderIdentity(THeaderBytes& header, std::int32_t kind, std::int32_t version,
                       std::string_view tag);
void SetHeaderDescription(THeaderBytes& header, std::string_view description);
void SetHeaderCreated(THeaderBytes& header, TDateTime value);
void SetHeaderLastSaved(THeaderBytes& header, TDateTime value);
void SetHeaderImported(THeaderBytes& header, TDateTime value, std::int32_t flag);

}  // namespace quenlar::native
