// The save journal: what it holds, how a writer's load undoes an interrupted save with it, and
// how a reader reads around a save in progress without writing anything.
#include <gtest/gtest.h>

#include <optional>

#include "native_test_util.h"
#include "storage/native/native_journal.h"
#include "storage/native/software_database.h"

namespace quenlar::native_test {
namespace {

using TOperation = THookedFiles::TOperation;

// Fixed time the frozen clock starts at, so stamps read back from the files can be compared with
// exact values.
const TDateTime kNow = EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);

// The hooks receive full paths; comparing only the last part lets a pause match a file whatever
// folder the test uses.
std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

TEST(NativeJournalTextTest, ASavesJournalReadsBackAndAnythingElseIsNoSave) {
  // The text has two header lines, then one line per file in the order cmp, ttl, ist, with the
  // first value in decimal and the second in lower-case hex without padding.
  const native::TSaveEntries entries = {native::TJournalEntry{995, 0x40E5A2C000000000u},
                                        native::TJournalEntry{230, 1},
                                        native::TJournalEntry{0, 0xFFFFFFFFFFFFFFFFu}};
  const std::string text = native::SaveJournalText(entries);
  EXPECT_EQ(text,
            "Quenlar native store journal\nsave\ncmp 995 40e5a2c000000000\nttl 230 1\n"
            "ist 0 ffffffffffffffff\n");
  // Parsing gives back equal entries, so the text round-trips.
  EXPECT_EQ(native::ParseJournal(text), std::optional(entries));

  // Each text below is refused: the restore journal, an empty text, a missing line, a missing
  // final newline, the file tags out of order, a negative or non-hex number, a double space, an
  // extra line, and a 17-digit value that does not fit in 64 bits.
  const std::vector<std::string> others = {
      native::RestoreJournalText(),
      "",
      "Quenlar native store journal\nsave\ncmp 995 40e5a2c000000000\nttl 230 1\n",
      text.substr(0, text.size() - 1),
      "Quenlar native store journal\nsave\nttl 995 1\ncmp 230 1\nist 0 1\n",
      "Quenlar native store journal\nsave\ncmp 995 1\nttl 230 1\nist -1 1\n",
      "Quenlar native store journal\nsave\ncmp 995 1\nttl 230 1\nist 0 xyz\n",
      "Quenlar native store journal\nsave\ncmp 995  1\nttl 230 1\nist 0 1\n",
      "Quenlar native store journal\nsave\ncmp 995 1\nttl 230 1\nist 0 1\nextra\n",
      "Quenlar native store journal\nsave\ncmp 995 1\nttl 230 1\nist 0 10000000000000000\n",
  };
  for (const std::string& other : others) {
    EXPECT_EQ(native::ParseJournal(other), std::nullopt) << other;
  }
}

// Each test starts from a store folder holding two saves, ALPHA then BETA, and keeps a read-only
// snapshot of it to compare later loads with.
class NativeJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BuildTwoSaves(folder_, "ALPHA", "BETA"));
    TSoftwareDataBase store;
    std::string error;
    ASSERT_TRUE(store.LoadReadOnly(folder_.StorePath(), error)) << error;
    twoSaves_ = Snapshot(store);
  }

  // The data a writer's load finds, with the reports it makes.
  std::string WriterLoad(std::vector<std::string>* notices = nullptr) {
    TSoftwareDataBase store;
    if (notices != nullptr) {
      store.OnLog = [notices](const std::string& message, int, const std::string&,
                              const std::string&) { notices->push_back(message); };
    }
    std::string error;
    EXPECT_TRUE(store.Load(folder_.StorePath(), error)) << error;
    return Snapshot(store);
  }

  // The data a reader finds, checking that it changed no file (not even the log).
  std::string ReaderLoad() {
    const auto before = folder_.Contents();
    auto files = std::make_shared<THookedFiles>();
    std::string snapshot;
    {
      // The store lives in its own block so that anything it does when destroyed happens before
      // the change count and the folder contents are checked.
      TSoftwareDataBase store(files);
      std::string error;
      EXPECT_TRUE(store.LoadReadOnly(folder_.StorePath(), error)) << error;
      snapshot = Snapshot(store);
    }
    EXPECT_EQ(files->Changes(), 0);
    EXPECT_TRUE(folder_.Contents() == before) << "the reader changed the folder";
    return snapshot;
  }

  bool Exists(const std::string& name) { return std::filesystem::exists(folder_.Local(name)); }

  // Saves take their stamps from this clock, as the first test shows; tests move it with Set.
  TFrozenClock clock_{kNow};
  TStoreFolder folder_;
  std::string twoSaves_;  // ALPHA and BETA; the backups hold ALPHA alone
};

TEST_F(NativeJournalTest, SavesStampTheClockAsItIsAndLeaveNoJournal) {
  TSoftwareDataBase store;
  std::string error;
  ASSERT_TRUE(store.Load(folder_.StorePath(), error)) << error;
  // The clock was set back: the stamp follows it instead of running ahead of the last one.
  const TDateTime earlier = kNow - 1;
  clock_.Set(earlier);
  ASSERT_TRUE(store.Save(error)) << error;
  for (const char* name : {"Probe.cmp", "Probe.ttl", "Probe.ist"}) {
    // Offset 210 holds the last-save stamp, and all three files get the same value from one save.
    EXPECT_EQ(GetF64(ReadBytes(folder_.Local(name)), 210), earlier) << name;
  }
  EXPECT_FALSE(Exists("Probe.jnl"));
  // A second save within the same tick of the clock still carries a stamp of its own.
  ASSERT_TRUE(store.Save(error)) << error;
  const double second = GetF64(ReadBytes(folder_.Local("Probe.cmp")), 210);
  EXPECT_GT(second, earlier);
  // The stamp is in days, so multiplying by 86400 gives seconds: the second save moves on by less
  // than 2 ms, enough to differ from the first without drifting from the clock.
  EXPECT_LT((second - earlier) * 86400, 0.002);
  EXPECT_EQ(GetF64(ReadBytes(folder_.Local("Probe.ist")), 210), second);
  EXPECT_FALSE(Exists("Probe.jnl"));
}

TEST_F(NativeJournalTest, WithoutAJournalTheFilesAreTrustedWhateverTheirStamps) {
  struct TCase {
    const char* name;
    std::vector<std::pair<const char*, double>> stamps;
  };
  // Stamps are fractions of days, so 10.0 / 86400 is ten seconds; the last case puts each file at
  // a value just inside those the load safety tests reject as impossible.
  const std::vector<TCase> cases = {
      {"installations 10 s later", {{"Probe.ist", kNow + 10.0 / 86400}}},
      {"installations and their backup 5 s later",
       {{"Probe.ist", kNow + 5.0 / 86400}, {"Probe.ist~", kNow + 5.0 / 86400}}},
      {"computers a year earlier", {{"Probe.cmp", kNow - 365}}},
      {"the ends of the date range",
       {{"Probe.cmp", -693593.5}, {"Probe.ttl", 2958465.999}, {"Probe.ist", 0}}},
  };
  // Each case starts from the pristine files so the edits of one case do not carry into the next.
  const auto pristine = folder_.Contents();
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.name);
    folder_.Replace(pristine);
    for (const auto& [name, stamp] : test.stamps) {
      TBytes bytes = ReadBytes(folder_.Local(name));
      PutF64(bytes, 210, stamp);
      WriteBytes(folder_.Local(name), bytes);
    }
    const auto before = folder_.Contents();
    EXPECT_EQ(ReaderLoad(), twoSaves_);
    std::vector<std::string> notices;
    EXPECT_EQ(WriterLoad(&notices), twoSaves_);
    // The text after << is only built when the check fails, that is when notices is not empty, so
    // front() is never reached on an empty vector.
    EXPECT_TRUE(notices.empty()) << notices.front();
    // The log is left out because a writer's store may add to it even when the data files stay as
    // they were.
    auto after = folder_.Contents();
    after.erase("Probe.log");
    auto expected = before;
    expected.erase("Probe.log");
    EXPECT_TRUE(after == expected) << "the load changed the files";
  }
}

// A save of a third computer that stops at each step: a reader during the pause writes nothing
// and reads a complete set; after the save, or after a crash at that step, the writer's load
// finds the old or the new set and leaves no journal.
TEST_F(NativeJournalTest, AReaderDuringASaveWritesNothingAndAWriterUndoesAnInterruptedSave) {
  // A point where the hook stops the save: the first operation of this kind on this file name.
  struct TPause {
    const char* name;
    TOperation operation;
    const char* file;
    bool newData;  // what a load finds at this point
  };
  // Listed in the order the save takes its steps: the backups, the journal, the three data files,
  // then the journal's removal. Loads find the new data only from the writing of the installations
  // file, the last of the three, onward.
  const std::vector<TPause> pauses = {
      {"after the backups", TOperation::Copy, "Probe.ist~", false},
      {"after the journal", TOperation::Write, "Probe.jnl", false},
      {"after the computers file", TOperation::Write, "Probe.cmp", false},
      {"after the titles file", TOperation::Write, "Probe.ttl", false},
      {"after the installations file", TOperation::Write, "Probe.ist", true},
      {"after the journal was removed", TOperation::Remove, "Probe.jnl", true},
  };
  const auto pristine = folder_.Contents();
  for (const TPause& pause : pauses) {
    SCOPED_TRACE(pause.name);
    folder_.Replace(pristine);
    auto files = std::make_shared<THookedFiles>();
    std::string threeSaves;
    std::optional<std::string> readDuringPause;
    std::map<std::string, TBytes> crashState;
    {
      TSoftwareDataBase store(files);
      std::string error;
      ASSERT_TRUE(store.Load(folder_.StorePath(), error)) << error;
      ASSERT_TRUE(store.ComputerUpdateHWUserInfo(FullMachine("GAMMA"), true, error)) << error;
      threeSaves = Snapshot(store);
      // The hook runs on every file operation the store makes, and the guard lets only the first
      // match act. There the test reads with a separate store and copies the folder as it stands;
      // that copy is later put back to act as a crash at that point.
      files->SetHook([&](TOperation operation, const std::string& path) {
        if (readDuringPause || operation != pause.operation || FileName(path) != pause.file) {
          return;
        }
        // ReaderLoad uses its own hooked file layer, so its reads do not call this hook again.
        readDuringPause = ReaderLoad();
        crashState = folder_.Contents();
      });
      // The pause must not disturb the save, which still has to succeed.
      ASSERT_TRUE(store.Save(error)) << error;
      files->SetHook(nullptr);
    }
    ASSERT_TRUE(readDuringPause.has_value());
    const std::string& expected = pause.newData ? threeSaves : twoSaves_;
    EXPECT_EQ(*readDuringPause, expected);
    EXPECT_EQ(WriterLoad(), threeSaves);

    // As if the probe had died at the pause.
    folder_.Replace(crashState);
    EXPECT_EQ(ReaderLoad(), expected);
    std::vector<std::string> notices;
    EXPECT_EQ(WriterLoad(&notices), expected);
    EXPECT_FALSE(Exists("Probe.jnl"));
    // Recovery copies from the backups without changing them: the computers backup is as it was at
    // the pause.
    EXPECT_EQ(ReadBytes(folder_.Local("Probe.cmp~")), crashState["Probe.cmp~"]);
    // Once the installations file is written the new set is complete, so the writer keeps it
    // without a notice. At the first pause no journal exists yet and the data files are still the
    // old ones, so no notice is expected or checked there.
    if (pause.newData) {
      EXPECT_TRUE(notices.empty());
    } else if (crashState.count("Probe.jnl") != 0) {
      // With a journal left over, the writer reports it once and copies each backup over its file.
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_EQ(notices[0], folder_.SystemPath("Probe.jnl") +
                                " : the last save was interrupted: the DB is restored from the "
                                "backups \"~\"");
      for (const char* name : {"Probe.cmp", "Probe.ttl", "Probe.ist"}) {
        EXPECT_EQ(ReadBytes(folder_.Local(name)), crashState[std::string(name) + "~"]) << name;
      }
    }
    EXPECT_EQ(WriterLoad(), expected);  // and it stays so
  }
}

// The backups hold ALPHA alone, so loading them from a folder of their own gives the data a
// restore should produce.
TEST_F(NativeJournalTest, AJournalThatIsNoSavesRestoresTheBackups) {
  std::string alpha;
  {
    TSoftwareDataBase backups;
    std::string error;
    // The backups alone, as a set of their own.
    TStoreFolder copy;
    for (const char* name : {"Probe.cmp", "Probe.ttl", "Probe.ist"}) {
      WriteBytes(copy.Local(name), ReadBytes(folder_.Local(std::string(name) + "~")));
    }
    ASSERT_TRUE(backups.LoadReadOnly(copy.StorePath(), error)) << error;
    alpha = Snapshot(backups);
  }
  // The backups must differ from the current files, or the test could not tell a restore from no
  // restore.
  ASSERT_NE(alpha, twoSaves_);
  // A journal that does not parse as a save journal makes both loads fall back on the backups;
  // only the writer puts them in place and removes the journal.
  WriteBytes(folder_.Local("Probe.jnl"), {'?', '\n'});
  EXPECT_EQ(ReaderLoad(), alpha);
  EXPECT_EQ(WriterLoad(), alpha);
  EXPECT_FALSE(Exists("Probe.jnl"));
  EXPECT_EQ(ReadBytes(folder_.Local("Probe.ttl")), ReadBytes(folder_.Local("Probe.ttl~")));
}

// The restore writes a journal before copying; the hook keeps the folder as it was at the first
// copy touching Probe.cmp, and the test later loads from that state.
TEST_F(NativeJournalTest, ARestoreThatStopsPartWayIsDoneAgain) {
  auto files = std::make_shared<THookedFiles>();
  std::map<std::string, TBytes> crashState;
  std::string backupsData;
  {
    TSoftwareDataBase store(files);
    std::string error;
    ASSERT_TRUE(store.Load(folder_.StorePath(), error)) << error;
    files->SetHook([&](TOperation operation, const std::string& path) {
      // crashState.empty() keeps only the first matching copy.
      if (crashState.empty() && operation == TOperation::Copy && FileName(path) == "Probe.cmp") {
        crashState = folder_.Contents();
      }
    });
    ASSERT_TRUE(store.Restore("~", error)) << error;
    files->SetHook(nullptr);
    EXPECT_FALSE(Exists("Probe.jnl"));
  }
  // The data a writer reads after a complete restore is what the redone restore has to give.
  backupsData = WriterLoad();
  ASSERT_NE(backupsData, twoSaves_);
  // Died after the first copy: the computers file is the backup's, the others are not.
  ASSERT_EQ(crashState.count("Probe.jnl"), 1u);
  folder_.Replace(crashState);
  EXPECT_EQ(WriterLoad(), backupsData);
  EXPECT_FALSE(Exists("Probe.jnl"));
  // The installations file, not yet copied at the crash, now equals its backup too, so the restore
  // ran to its end.
  EXPECT_EQ(ReadBytes(folder_.Local("Probe.ist")), ReadBytes(folder_.Local("Probe.ist~")));
}

}  // namespace
}  // namespace quenlar::native_test
