#pragma once
// Shared pieces of the native store tests: a frozen clock, a store folder, a fully filled
// machine-information record, byte helpers with literal offsets, and a file layer that fails.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "inventory/machine_info.h"
#include "scoped_env.h"
#include "storage/native/native_store_files.h"
#include "storage/native/software_database.h"
#include "temp_dir.h"
#include "util/clock_for_tests.h"
#include "util/date_time.h"

namespace quenlar::native_test {

using TBytes = std::vector<std::uint8_t>;

// The clock stands still at the given date-time until Set moves it; the replaced clock returns
// afterwards.
using TFrozenClock = TTestClockScope;

// A temporary data folder; StorePath() is the store's path ("…/Probe.cmp") as the probe joins it.
class TStoreFolder {
 public:
  TStoreFolder();
  std::string StorePath() const { return SystemPath("Probe.cmp"); }
  std::string SystemPath(const std::string& fileName) const {
    return dir_.Path().string() + "/" + fileName;
  }
  std::filesystem::path Local(const std::string& fileName) const { return dir_.Path() / fileName; }
  // Every file of the folder (not its subfolders) with its bytes.
  std::map<std::string, TBytes> Contents() const;
  // Makes the folder hold exactly `contents`, as if the program had died when they were taken.
  void Replace(const std::map<std::string, TBytes>& contents) const;

 private:
  TTempDir dir_;
  TScopedEnv machineRoot_;
};

TBytes ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const TBytes& bytes);

// Field writers at literal offsets, so the tests do not trust the store's own constants.
void PutText(TBytes& bytes, std::size_t offset, const std::string& text);
void PutU16(TBytes& bytes, std::size_t offset, std::uint16_t value);
void PutU32(TBytes& bytes, std::size_t offset, std::uint32_t value);
void PutF64(TBytes& bytes, std::size_t offset, double value);
std::uint16_t GetU16(const TBytes& bytes, std::size_t offset);
std::uint32_t GetU32(const TBytes& bytes, std::size_t offset);
double GetF64(const TBytes& bytes, std::size_t offset);
std::string GetText(const TBytes& bytes, std::size_t offset);

// A 230-byte header as written by hand.
TBytes MakeHeader(std::int32_t kind, std::int32_t version, const std::string& tag, double created,
                  double lastSaved);

// A computer with every field the store keeps set to a distinct value.
TMachineInfoRec_QS2 FullMachine(const std::string& name);

// Forwards to the real files; the operation numbered `failAt` (from 1) fails, and with
// `crash` every later one too, as if the program had died there.
class TFaultyFiles : public TNativeStoreFiles {
 public:
  TFaultyFiles(long failAt, bool crash);
  bool ReadFile(const std::string& path, TBytes& content, std::string& error) override;
  bool WriteFileAtomic(const std::string& path, const TPieces& pieces, std::string& error) override;
  bool CopyFileAtomic(const std::string& from, const std::string& to, std::string& error) override;
  bool Exists(const std::string& path, bool& exists, std::string& error) override;
  bool Remove(const std::string& path, std::string& error) override;
  // Starts counting again, failing at operation `failAt` (0: never).
  void Arm(long failAt, bool crash) {
    failAt_ = failAt;
    crash_ = crash;
    count_ = 0;
  }
  long Operations() const { return count_; }
  bool Triggered() const { return failAt_ > 0 && count_ >= failAt_; }

 private:
  bool Fail(std::string& error);
  std::shared_ptr<TNativeStoreFiles> real_;
  long failAt_;
  bool crash_;
  long count_ = 0;
};

// Forwards to the real files, counts the operations that change something and lets a test act
// after any operation, as if the program had paused there.
class THookedFiles : public TNativeStoreFiles {
 public:
  enum class TOperation { Read, Write, Copy, Exists, Remove };
  using THook = std::function<void(TOperation operation, const std::string& path)>;

  THookedFiles();
  bool ReadFile(const std::string& path, TBytes& content, std::string& error) override;
  bool WriteFileAtomic(const std::string& path, const TPieces& pieces, std::string& error) override;
  bool CopyFileAtomic(const std::string& from, const std::string& to, std::string& error) override;
  bool Exists(const std::string& path, bool& exists, std::string& error) override;
  bool Remove(const std::string& path, std::string& error) override;
  // Called after each successful operation; for a copy `path` is the target.
  void SetHook(THook hook) { hook_ = std::move(hook); }
  long Changes() const { return changes_; }

 private:
  bool After(bool ok, TOperation operation, const std::string& path);
  std::shared_ptr<TNativeStoreFiles> real_;
  THook hook_;
  long changes_ = 0;
};

// A store with computers, titles and installations, saved so that its backups hold `first`
// alone and its files `first` and `second`: a load that falls back on the backups is told apart
// from one that does not.
void BuildTwoSaves(const TStoreFolder& folder, const std::string& first, const std::string& second);
// Computer names and installation lines of a store, to compare loads.
std::string Snapshot(TSoftwareDataBase& store);

}  // namespace quenlar::native_test
