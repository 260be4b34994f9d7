/*
 * Helpers for the native store tests: a temporary folder whose path goes into
 * QUENLAR_MACHINE_ROOT, raw whole-file reads and writes, field readers and writers at literal
 * offsets, a hand-built header, and a fully filled machine record. Each field helper bounds-checks
 * the field's last byte with at() before its memcpy, so an offset that runs past the buffer throws
 * std::out_of_range instead of writing. TFaultyFiles and THookedFiles both wrap the file layer
 * that MakePosixNativeStoreFiles returns. TFaultyFiles counts each call and injects a fault before
 * the real call at a chosen count; THookedFiles makes the real call first and runs a test hook
 * after each success.
 */
#include "native_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace quenlar::native_test {

// machineRoot_ is given QUENLAR_MACHINE_ROOT and the temporary folder's path; it is declared after
// dir_, so dir_ is already built when its path is read here.
TStoreFolder::TStoreFolder() : machineRoot_("QUENLAR_MACHINE_ROOT", dir_.Path().string()) {}

// Every top-level regular file is deleted before the new ones are written, so files missing from
// `contents` disappear; subfolders are left alone.
void TStoreFolder::Replace(const std::map<std::string, TBytes>& contents) const {
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
    if (entry.is_regular_file()) std::filesystem::remove(entry.path());
  }
  for (const auto& [name, bytes] : contents) WriteBytes(dir_.Path() / name, bytes);
}

// Keys are bare file names, so the map's ordering gives the same comparison order on every call.
std::map<std::string, TBytes> TStoreFolder::Contents() const {
  std::map<std::string, TBytes> contents;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
    if (entry.is_regular_file())
      contents[entry.path().filename().string()] = ReadBytes(entry.path());
  }
  return contents;
}

// A missing or unreadable file gives an empty vector rather than an error, because the unopened
// stream yields an empty range.
TBytes ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const TBytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// One length byte at `offset`, then the characters with no terminator; "CORP" at 33 fills bytes
// 33..37 with 4, 'C', 'O', 'R', 'P'.
void PutText(TBytes& bytes, std::size_t offset, const std::string& text) {
  bytes.at(offset) = static_cast<std::uint8_t>(text.size());
  std::memcpy(&bytes.at(offset + 1), text.data(), text.size());
}

// at(offset + 1) checks the field's last byte and the pointer then steps back to its first, so a
// two-byte field that does not fit throws.
void PutU16(TBytes& bytes, std::size_t offset, std::uint16_t value) {
  std::memcpy(&bytes.at(offset + 1) - 1, &value, 2);
}

void PutU32(TBytes& bytes, std::size_t offset, std::uint32_t value) {
  std::memcpy(&bytes.at(offset + 3) - 3, &value, 4);
}

void PutF64(TBytes& bytes, std::size_t offset, double value) {
  std::memcpy(&bytes.at(offset + 7) - 7, &value, 8);
}

std::uint16_t GetU16(const TBytes& bytes, std::size_t offset) {
  std::uint16_t value;
  std::memcpy(&value, &bytes.at(offset + 1) - 1, 2);
  return value;
}

std::uint32_t GetU32(const TBytes& bytes, std::size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, &bytes.at(offset + 3) - 3, 4);
  return value;
}

double GetF64(const TBytes& bytes, std::size_t offset) {
  double value;
  std::memcpy(&value, &bytes.at(offset + 7) - 7, 8);
  return value;
}

// Reads the length byte at `offset` and then that many characters after it, the reverse of
// PutText.
std::string GetText(const TBytes& bytes, std::size_t offset) {
  return std::string(reinterpret_cast<const char*>(&bytes.at(offset + 1)), bytes.at(offset));
}

// Only kind (0), version (4), tag (8), creation date (202) and last-save date (210) are set; every
// other byte of the 230 is zero.
TBytes MakeHeader(std::int32_t kind, std::int32_t version, const std::string& tag, double created,
                  double lastSaved) {
  TBytes header(230, 0);
  PutU32(header, 0, static_cast<std::uint32_t>(kind));
  PutU32(header, 4, static_cast<std::uint32_t>(version));
  PutText(header, 8, tag);
  PutF64(header, 202, created);
  PutF64(header, 210, lastSaved);
  return header;
}

// Only the name varies between calls; every other value is a constant that the store tests check
// at fixed offsets.
TMachineInfoRec_QS2 FullMachine(const std::string& name) {
  TMachineInfoRec_QS2 info;
  info.ComputerName = name;
  info.UserName = "jsmith";
  info.LogonDomain = "CORP";
  info.LogonReserved = "RES";
  info.PlatformID = 500;
  info.VersionMajor = 6;
  info.VersionMinor = 1;
  info.sv101Type = 0x00001003;
  info.Comment = "Accounts desk";
  info.CluIsCluster = true;
  info.CluClusterName = "CLUSTER1";
  info.NetworkSubnetMask = 0x00FFFFFF;
  info.IsWinsServer = true;
  info.IsDNSServer = true;
  info.IsDHCPServer = true;
  info.CluIsVirtual = true;
  info.Manufacturer = "Dell Inc.";
  info.IPAddressText = "192.168.1.10";
  info.OSServicePackVersion = "Service Pack 1";
  info.NetworkInfoIP = 0x0A01A8C0;
  info.NetworkInfoMAC = 0x001A2B3C4D5E;
  info.SerialNumber = "SN12345";
  info.Model = "OptiPlex 780";
  // Two identical CPUs.
  info.CPUs.resize(2, TCPUInfoRec_QS2{2400, "Intel64 Family 6 Model 23", "GenuineIntel",
                                      "Intel(R) Core(TM)2 Duo", 7});
  info.MemTotalPhysicalMB = 4096;
  // The E: drive is the only one with true in its sixth field, and the byte-exact store test finds
  // no E: in the saved record.
  info.Drives.push_back({"", "C:", 25000, 25, 100000, false, 0});
  info.Drives.push_back({"", "E:", 10, 50, 20, true, 0});
  info.Drives.push_back({"", "D:", 0, 0, 200000, false, 0});
  return info;
}

TFaultyFiles::TFaultyFiles(long failAt, bool crash)
    : real_(MakePosixNativeStoreFiles()), failAt_(failAt), crash_(crash) {}

// Counts every call, including those that pass: with failAt_ 3 only the third call fails, with
// crash also true the third and every later call fail, and failAt_ 0 never fails.
bool TFaultyFiles::Fail(std::string& error) {
  ++count_;
  if (failAt_ > 0 && (count_ == failAt_ || (crash_ && count_ > failAt_))) {
    error = "Injected fault";
    return true;
  }
  return false;
}

bool TFaultyFiles::ReadFile(const std::string& path, TBytes& content, std::string& error) {
  // Fail runs first and && stops there on a fault, so an injected failure skips the real call and
  // the file on disk is not touched.
  return !Fail(error) && real_->ReadFile(path, content, error);
}

bool TFaultyFiles::WriteFileAtomic(const std::string& path, const TPieces& pieces,
                                   std::string& error) {
  return !Fail(error) && real_->WriteFileAtomic(path, pieces, error);
}

bool TFaultyFiles::CopyFileAtomic(const std::string& from, const std::string& to,
                                  std::string& error) {
  return !Fail(error) && real_->CopyFileAtomic(from, to, error);
}

bool TFaultyFiles::Exists(const std::string& path, bool& exists, std::string& error) {
  return !Fail(error) && real_->Exists(path, exists, error);
}

bool TFaultyFiles::Remove(const std::string& path, std::string& error) {
  return !Fail(error) && real_->Remove(path, error);
}

}  // namespace quenlar::native_test

namespace quenlar::native_test {

THookedFiles::THookedFiles() : real_(MakePosixNativeStoreFiles()) {}

// The hook runs only after a successful call, and the real result is passed through unchanged.
bool THookedFiles::After(bool ok, TOperation operation, const std::string& path) {
  if (ok && hook_) hook_(operation, path);
  return ok;
}

bool THookedFiles::ReadFile(const std::string& path, TBytes& content, std::string& error) {
  return After(real_->ReadFile(path, content, error), TOperation::Read, path);
}

bool THookedFiles::WriteFileAtomic(const std::string& path, const TPieces& pieces,
                                   std::string& error) {
  // The change count goes up before the real call, so failed writes, copies and removes are
  // counted as well.
  ++changes_;
  return After(real_->WriteFileAtomic(path, pieces, error), TOperation::Write, path);
}

bool THookedFiles::CopyFileAtomic(const std::string& from, const std::string& to,
                                  std::string& error) {
  ++changes_;
  // A copy reports its target path to the hook, not its source.
  return After(real_->CopyFileAtomic(from, to, error), TOperation::Copy, to);
}

bool THookedFiles::Exists(const std::string& path, bool& exists, std::string& error) {
  return After(real_->Exists(path, exists, error), TOperation::Exists, path);
}

bool THookedFiles::Remove(const std::string& path, std::string& error) {
  ++changes_;
  return After(real_->Remove(path, error), TOperation::Remove, path);
}

// Joins the text of both lists with "|", so the state after two loads can be compared as one
// string.
std::string Snapshot(TSoftwareDataBase& store) {
  TStringList computers;
  TStringList installs;
  store.ComputersGetAll(computers);
  store.InstallsGetList(installs, false);
  return computers.Text() + "|" + installs.Text();
}

// The first save holds `first` with Office and Zip; the second adds `second` with Office, Zip and
// Editor, all through one store object.
void BuildTwoSaves(const TStoreFolder& folder, const std::string& first,
                   const std::string& second) {
  TStringList titles;
  titles.Add("Office");
  titles.Add("Zip");
  TSoftwareDataBase store;
  std::string error;
  ASSERT_TRUE(store.Load(folder.StorePath(), error)) << error;
  ASSERT_TRUE(store.ComputerUpdateHWUserInfo(FullMachine(first), true, error)) << error;
  ASSERT_TRUE(store.ComputerUpdateInstalls(first, titles, error)) << error;
  ASSERT_TRUE(store.Save(error)) << error;
  ASSERT_TRUE(store.ComputerUpdateHWUserInfo(FullMachine(second), true, error)) << error;
  // Editor is added only after `first`'s installations were recorded, so only `second` gets three
  // titles.
  titles.Add("Editor");
  ASSERT_TRUE(store.ComputerUpdateInstalls(second, titles, error)) << error;
  ASSERT_TRUE(store.Save(error)) << error;
}

}  // namespace quenlar::native_test
