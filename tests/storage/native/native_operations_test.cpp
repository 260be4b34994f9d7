// Storing computers and their software, and reading them back.
#include <gtest/gtest.h>

#include "native_test_util.h"
#include "storage/native/software_database.h"

namespace quenlar::native_test {
namespace {

// Every stored time in these tests derives from this fixed instant, which the fixture's frozen
// clock returns until a test moves it with clock_.Set, one unit being one day.
const TDateTime kNow = EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);
// The store's day number for kNow: days counted from the date whose serial is 36526. The stored
// 16-bit days and added or deleted dates below are compared against it, and a date read back is
// this number plus 36526.
const std::uint16_t kToday = static_cast<std::uint16_t>(EncodeDate(2024, 3, 15) - 36526);

// Builds a title list in the given order, as ComputerUpdateInstalls takes it; duplicates and empty
// strings are passed on unchanged so the store's own handling of them is what gets tested.
TStringList Titles(std::initializer_list<const char*> titles) {
  TStringList list;
  for (const char* title : titles) list.Add(title);
  return list;
}

// Members are built in declaration order, so the clock is frozen before the folder and store
// exist, and store_ is destroyed before the folder.
class NativeOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Every test starts from a store loaded from its own folder; if the load fails, the test stops
    // here.
    ASSERT_TRUE(store_->Load(folder_.StorePath(), error)) << error;
  }
  // The store's files after a save, read back by a second store.
  std::unique_ptr<TSoftwareDataBase> SaveAndReload() {
    std::string error;
    // EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // returning void.
    EXPECT_TRUE(store_->Save(error)) << error;
    // A second store reading the saved files shows what actually reached disk, while store_ stays
    // the one the test keeps changing and saving.
    auto other = std::make_unique<TSoftwareDataBase>();
    EXPECT_TRUE(other->Load(folder_.StorePath(), error)) << error;
    return other;
  }
  // The install file is a 230-byte header followed by 13-byte records, which the tests index
  // directly.
  TBytes Installs() { return ReadBytes(folder_.Local("Probe.ist")); }
  TMachineInfoRec_QS2 Read(TSoftwareDataBase& store, const std::string& name) {
    TMachineInfoRec_QS2 record;
    // ComputerFind gives the record's position, which RecordToMachineInfo then decodes.
    store.RecordToMachineInfo(store.ComputerFind(name), record);
    return record;
  }
  void Store(const TMachineInfoRec_QS2& record, bool online = true) {
    std::string error;
    ASSERT_TRUE(store_->ComputerUpdateHWUserInfo(record, online, error)) << error;
  }

  TFrozenClock clock_{kNow};
  TStoreFolder folder_;
  std::unique_ptr<TSoftwareDataBase> store_ = std::make_unique<TSoftwareDataBase>();
};

// Twelve drives C: to N: with sizes 100 to 111; only the first ten survive a save, so the last
// kept is L: (C plus 9) with size 109.
TEST_F(NativeOperationsTest, TwelveFixedDrivesKeepTheFirstTen) {
  TMachineInfoRec_QS2 machine = FullMachine("PC1");
  machine.Drives.clear();
  for (int i = 0; i < 12; ++i) {
    machine.Drives.push_back(
        {"", std::string(1, static_cast<char>('C' + i)) + ":", 10, 0, 100 + i, false, 0});
  }
  Store(machine);
  auto reloaded = SaveAndReload();
  const TMachineInfoRec_QS2 back = Read(*reloaded, "PC1");
  ASSERT_EQ(back.Drives.size(), 10u);
  EXPECT_EQ(back.Drives[9].DriveLetter, "L:");
  EXPECT_EQ(back.Drives[9].SizeMB, 109);
  const TBytes file = ReadBytes(folder_.Local("Probe.cmp"));
  // The drive count sits at offset 463 of the first record, after the 230-byte header.
  EXPECT_EQ(GetU32(file, 230 + 463), 10u);
}

// Names are cut to 16 characters, and lookups ignore case and surrounding spaces, but a
// 15-character prefix finds nothing.
TEST_F(NativeOperationsTest, LongComputerNameIsStoredAsSixteenAndFoundAgain) {
  const std::string name = "ABCDEFGHIJKLMNOPQRST";
  Store(FullMachine(name));
  // Storing the same machine again updates its record rather than adding one.
  Store(FullMachine(name));
  EXPECT_EQ(store_->ComputerRecordCount(), 1u);
  EXPECT_EQ(store_->ComputerNameAt(0), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(store_->ComputerFind("abcdefghijklmnop"), 0);
  EXPECT_EQ(store_->ComputerFind("  abcdefghijklmnop "), 0);
  EXPECT_EQ(store_->ComputerFind("ABCDEFGHIJKLMNO"), -1);
  std::string error;
  // Trimmed, upper-cased and cut to 16, this name matches the existing record, so it returns
  // position 0 and adds nothing.
  EXPECT_EQ(store_->ComputerAddRecord("  abcdefghijklmnopqr", error), 0);
  // Positions are byte offsets of 765-byte records, so the second record starts at 765, and
  // ComputerNameAt takes that offset.
  EXPECT_EQ(store_->ComputerAddRecord(" HOST2 ", error), 765);
  EXPECT_EQ(store_->ComputerNameAt(765), "HOST2");
}

TEST_F(NativeOperationsTest, EmptyUserNameKeepsThePreviousOne) {
  Store(FullMachine("PC1"));
  TMachineInfoRec_QS2 machine = FullMachine("PC1");
  // A name of only spaces counts as empty, so the old user name stays while the domain is still
  // replaced.
  machine.UserName = "  ";
  machine.LogonDomain = "OTHER";
  Store(machine);
  TMachineInfoRec_QS2 back = Read(*store_, "PC1");
  EXPECT_EQ(back.UserName, "jsmith");
  EXPECT_EQ(back.LogonDomain, "OTHER");
  // The logon marker is taken from the new, empty name, so the machine reads as not logged on.
  EXPECT_EQ(back.LogonServer, "");  // the marker follows the new, empty name
  EXPECT_FALSE(back.IsLoggedOn);

  machine.UserName = "";
  std::string error;
  clock_.Set(kNow + 1);
  // The lower-case name still finds the record, and the returned value is its position.
  const long position = store_->ComputerUpdateUserInfo("pc1", machine, error);
  ASSERT_EQ(position, store_->ComputerFind("PC1")) << error;
  back = Read(*store_, "PC1");
  EXPECT_EQ(back.UserName, "jsmith");
  // Only the user timestamp moves to kNow + 1; the hardware timestamp stays at kNow.
  EXPECT_DOUBLE_EQ(back.LastUserUpdate, kNow + 1);
  EXPECT_DOUBLE_EQ(back.LastHWUpdate, kNow);
  // An unknown computer gives -1 and this exact error text.
  EXPECT_EQ(store_->ComputerUpdateUserInfo("NOPE", machine, error), -1);
  EXPECT_EQ(error, "Tried to update a non existant record : NOPE");
}

TEST_F(NativeOperationsTest, DroppedTitleIsFlaggedAndComesBackOnTheSameRecord) {
  Store(FullMachine("PC1"));
  std::string error;
  ASSERT_TRUE(store_->ComputerUpdateInstalls("PC1", Titles({"Office", "Reader", "Zip"}), error));
  auto reloaded = SaveAndReload();
  TBytes installs = Installs();
  // Three titles make three 13-byte install records after the 230-byte header.
  ASSERT_EQ(installs.size(), 230u + 3 * 13);

  clock_.Set(kNow + 2);
  // Titles match without case, so only Reader is missing here and the record count stays at three.
  ASSERT_TRUE(store_->ComputerUpdateInstalls("PC1", Titles({"office", "Zip"}), error));
  SaveAndReload();
  installs = Installs();
  ASSERT_EQ(installs.size(), 230u + 3 * 13);
  const std::size_t reader = 230 + 13;  // the second record
  // A missing title keeps its record: byte 0 becomes 1 and bytes 1 to 2 hold the day it went away.
  EXPECT_EQ(installs[reader], 1);
  EXPECT_EQ(GetU16(installs, reader + 1), kToday + 2);
  EXPECT_EQ(installs[230], 0);
  EXPECT_EQ(installs[230 + 26], 0);

  TMachineInfoRec_QS2 record;
  // Sorted with duplicates ignored, so the text comes out in sorted order.
  TStringList installed(true, TDuplicates::Ignore);
  TStringList removed;
  ASSERT_TRUE(store_->ComputerGetRecord("PC1", record, installed, removed, error)) << error;
  EXPECT_EQ(installed.Text(), "Office\r\nZip\r\n");
  EXPECT_EQ(removed.Text(), "Reader\r\n");
  EXPECT_DOUBLE_EQ(record.LastSWUpdate, kNow + 2);

  // A later scan without it leaves the day it went away.
  clock_.Set(kNow + 5);
  ASSERT_TRUE(store_->ComputerUpdateInstalls("PC1", Titles({"office", "Zip"}), error));
  SaveAndReload();
  EXPECT_EQ(GetU16(Installs(), reader + 1), kToday + 2);

  // "READER " is trimmed and matched without case to its old record, which is cleared instead of a
  // fourth being added.
  ASSERT_TRUE(store_->ComputerUpdateInstalls("PC1", Titles({"READER ", "Office", "Zip"}), error));
  SaveAndReload();
  installs = Installs();
  ASSERT_EQ(installs.size(), 230u + 3 * 13);
  EXPECT_EQ(installs[reader], 0);
  TStringList titles;
  store_->TitlesGetActive(titles);
  EXPECT_EQ(titles.Count(), 3u);
}

TEST_F(NativeOperationsTest, InstallationsLinkTheirRecords) {
  Store(FullMachine("PC1"));
  Store(FullMachine("PC2"));
  std::string error;
  // The repeated "zip" and the empty title add nothing, so PC2 gets two records and PC1 one.
  ASSERT_TRUE(store_->ComputerUpdateInstalls("PC2", Titles({"Zip", "Office", "zip", ""}), error));
  ASSERT_TRUE(store_->ComputerUpdateInstalls("PC1", Titles({"Office"}), error));
  SaveAndReload();
  const TBytes installs = Installs();
  ASSERT_EQ(installs.size(), 230u + 3 * 13);
  // Each pair is the computer position (PC2 at 765, PC1 at 0) and the title position: titles are
  // 134-byte records, Zip at 0 and Office at 134.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> links = {
      {765, 0}, {765, 134}, {0, 134}};
  for (std::size_t i = 0; i < links.size(); ++i) {
    SCOPED_TRACE(i);
    const std::size_t at = 230 + i * 13;
    // Install record layout: flag at +0, removal day at +1, day added at +3, computer position at
    // +5, title position at +9.
    EXPECT_EQ(installs[at], 0);
    EXPECT_EQ(GetU16(installs, at + 3), kToday);
    EXPECT_EQ(GetU32(installs, at + 5), links[i].first);
    EXPECT_EQ(GetU32(installs, at + 9), links[i].second);
  }
  const TBytes titles = ReadBytes(folder_.Local("Probe.ttl"));
  ASSERT_EQ(titles.size(), 230u + 2 * 134);
  // Byte 230 holds the title's length and the text follows it; the title's day sits at +132 of its
  // 134-byte record.
  EXPECT_EQ(GetText(titles, 231), "Zip");
  EXPECT_EQ(GetU16(titles, 230 + 132), kToday);
  TStringList list;
  store_->InstallsGetList(list, true);
  EXPECT_EQ(
      list.Text(),
      "Computer:PC2  Title:Zip\r\nComputer:PC2  Title:Office\r\nComputer:PC1  Title:Office\r\n");
  EXPECT_EQ(store_->GetStatistics().Installs, 3);
  EXPECT_EQ(store_->GetStatistics().Titles, 2);
}

// Titles are cut to 128 characters and matched without case, so all three calls give the same
// position and only the lower-case text is kept.
TEST_F(NativeOperationsTest, LongTitleIsCutAndFoundAgain) {
  const std::string title(140, 'x');
  std::string error;
  const long first = store_->TitleFindOrAdd(title, error);
  EXPECT_EQ(store_->TitleFindOrAdd(title, error), first);
  EXPECT_EQ(store_->TitleFindOrAdd(std::string(128, 'X'), error), first);
  TStringList titles;
  store_->TitlesGetActive(titles);
  ASSERT_EQ(titles.Count(), 1u);
  EXPECT_EQ(titles[0], std::string(128, 'x'));
}

TEST_F(NativeOperationsTest, MarkingInactiveTwiceFails) {
  Store(FullMachine("PC1"));
  std::string error;
  ASSERT_TRUE(store_->ComputerUpdateInstalls("PC1", Titles({"Office"}), error));
  // The name matches without case; a second marking fails, and so does an unknown name, each with
  // its own message.
  ASSERT_TRUE(store_->ComputerMarkInactive("pc1", error)) << error;
  EXPECT_FALSE(store_->ComputerMarkInactive("PC1", error));
  EXPECT_EQ(error, "Computer already deleted");
  EXPECT_FALSE(store_->ComputerMarkInactive("GHOST", error));
  EXPECT_EQ(error, "No record exists for computer : GHOST");
  EXPECT_TRUE(store_->ComputerDeleted(0));
  TMachineInfoRec_QS2 back = Read(*store_, "PC1");
  // The deletion date is today's day number plus 36526, a whole day with no time part.
  EXPECT_DOUBLE_EQ(back.DeletedDate, kToday + 36526);
  // Once the computer is inactive, neither it nor its installs are counted, and it is listed only
  // among all computers.
  EXPECT_EQ(store_->GetStatistics().Installs, 0);
  EXPECT_EQ(store_->GetStatistics().Computers, 0);
  TStringList list;
  store_->ComputersGetActive(list);
  EXPECT_EQ(list.Count(), 0u);
  store_->ComputersGetAll(list);
  EXPECT_EQ(list.Count(), 1u);

  // Seen online again, the computer is active again.
  Store(FullMachine("PC1"));
  EXPECT_FALSE(store_->ComputerDeleted(0));
}

TEST_F(NativeOperationsTest, AddingAnExistingComputerUndeletesIt) {
  std::string error;
  const long position = store_->ComputerAddRecord("PC1", error);
  ASSERT_TRUE(store_->ComputerMarkInactive("PC1", error));
  // Adding a deleted computer's name, trimmed and without case, returns its old position and makes
  // it active again without a new record.
  EXPECT_EQ(store_->ComputerAddRecord(" pc1 ", error), position);
  EXPECT_FALSE(store_->ComputerDeleted(position));
  EXPECT_EQ(store_->ComputerRecordCount(), 1u);
}

TEST_F(NativeOperationsTest, OnlineStatusAddsOnlyWhenAsked) {
  std::string error;
  // With the last argument false a missing computer is not added, yet the call still succeeds.
  EXPECT_TRUE(store_->ComputerUpdateOnlineStatus("PC1", true, false, error));
  EXPECT_EQ(store_->ComputerRecordCount(), 0u);
  EXPECT_TRUE(store_->ComputerUpdateOnlineStatus("PC1", true, true, error));
  ASSERT_EQ(store_->ComputerRecordCount(), 1u);
  TMachineInfoRec_QS2 back = Read(*store_, "PC1");
  EXPECT_TRUE(back.IsOnline);
  EXPECT_DOUBLE_EQ(back.LastOnline, kNow);
  // The added date is today's whole day, with no time of day.
  EXPECT_DOUBLE_EQ(back.AddedDate, kToday + 36526);
  clock_.Set(kNow + 1);
  // Going offline keeps LastOnline at kNow even though the clock now reads kNow + 1.
  EXPECT_TRUE(store_->ComputerUpdateOnlineStatusAt(0, false, error));
  back = Read(*store_, "PC1");
  EXPECT_FALSE(back.IsOnline);
  EXPECT_DOUBLE_EQ(back.LastOnline, kNow);
  // Position 765 is past the only record, so reading it fails with this message.
  EXPECT_FALSE(store_->ComputerUpdateOnlineStatusAt(765, true, error));
  EXPECT_EQ(error.rfind("ComputerReadRecord failed cannot read record (765)", 0), 0u) << error;
}

TEST_F(NativeOperationsTest, DamagedRecordFailsTheOperationsThatReadIt) {
  Store(FullMachine("PC1"));
  auto reloaded = SaveAndReload();
  // Both stores are released before the file is rewritten and a fresh store loads it.
  reloaded.reset();
  store_.reset();
  TBytes file = ReadBytes(folder_.Local("Probe.cmp"));
  // 29 is a length the comment field's decoder rejects.
  file[230 + 117] = 29;  // the comment's length byte
  WriteBytes(folder_.Local("Probe.cmp"), file);
  TSoftwareDataBase store;
  std::string error;
  // The load still succeeds; only the calls that decode this record fail.
  ASSERT_TRUE(store.Load(folder_.StorePath(), error)) << error;
  TMachineInfoRec_QS2 record;
  TStringList installed;
  TStringList removed;
  EXPECT_FALSE(store.ComputerGetRecord("PC1", record, installed, removed, error));
  EXPECT_NE(error.find("Could not retrieve record for computer : PC1 at position : 0"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("Comment"), std::string::npos) << error;
  // RecordToMachineInfo throws instead of returning false, at position 0 and at position 5 alike.
  EXPECT_THROW(store.RecordToMachineInfo(0, record), ENativeStoreError);
  EXPECT_THROW(store.RecordToMachineInfo(5, record), ENativeStoreError);
  EXPECT_FALSE(store.ComputerGetRecord("NOBODY", record, installed, removed, error));
  EXPECT_EQ(error, "Record for does not exist for computer : NOBODY");
}

}  // namespace
}  // namespace quenlar::native_test
