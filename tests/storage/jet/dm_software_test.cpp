/*
 * Tests how software lists are stored: a computer's installs are replaced by each list it is sent,
 * titles are shared between computers and matched ignoring case, titles no install uses stay until
 * DeleteOrphanTitles removes them, and a failing store rolls back. Installed and CountRows read
 * the results back, and Titles builds the list a test sends.
 */
#include "jet_db_fixture.h"

namespace quenlar {
namespace {

class SoftwareTest : public JetDbTest {
 protected:
  // Sorted, so the comparisons do not depend on the order rows come back in.
  std::vector<std::string> Installed(const std::string& computer) {
    TStringList list;
    db_.GetInstallListByComputerName(computer, list);
    list.Sort();
    return list.ToVector();
  }
  // Reads the single column named RowCount, so every query passed in must name its count that way.
  int CountRows(const std::string& sql) {
    auto connection = Inspect();
    TJetQuery query(*connection);
    query.SetSQL(sql);
    query.Open();
    return static_cast<int>(query.AsInteger("RowCount"));
  }
  static TStringList Titles(std::initializer_list<std::string> titles) {
    TStringList list;
    for (const auto& title : titles) list.Add(title);
    return list;
  }
};

TEST_F(SoftwareTest, InstallsFollowTheListCaseInsensitively) {
  db_.UpdateComputerHWUserInfo(Computer("PC1"), false);
  // "OFFICE" matches "Office" ignoring case, and the empty and blank titles are skipped, leaving
  // two titles under their first spelling.
  db_.UpdateSoftwareInstalls("PC1", Titles({"Office", "OFFICE", "", "  ", "Viewer"}), false);
  EXPECT_EQ(Installed("PC1"), (std::vector<std::string>{"Office", "Viewer"}));
  EXPECT_EQ(CountRows("SELECT COUNT(*) AS RowCount FROM SoftwareTitles;"), 2);

  // The new list replaces the old one: Office goes, "viewer" matches the stored "Viewer", whose
  // spelling stays, and Browser is added.
  db_.UpdateSoftwareInstalls("pc1", Titles({"viewer", "Browser"}), false);
  EXPECT_EQ(Installed("PC1"), (std::vector<std::string>{"Browser", "Viewer"}));
  // A title no install uses any more stays until the orphans are deleted.
  EXPECT_EQ(CountRows("SELECT COUNT(*) AS RowCount FROM SoftwareTitles;"), 3);
  db_.DeleteOrphanTitles();
  EXPECT_EQ(CountRows("SELECT COUNT(*) AS RowCount FROM SoftwareTitles;"), 2);
  // Each removed orphan is logged at level 6 under its name.
  EXPECT_TRUE(Logged("Deleting Title : Office", 6));
}

TEST_F(SoftwareTest, TitlesAreSharedBetweenComputers) {
  db_.UpdateComputerHWUserInfo(Computer("PC1"), false);
  db_.UpdateComputerHWUserInfo(Computer("PC2"), false);
  db_.UpdateSoftwareInstalls("PC1", Titles({"Shared", "Only1"}), false);
  db_.UpdateSoftwareInstalls("PC2", Titles({"shared", "Only2"}), false);
  EXPECT_EQ(CountRows("SELECT COUNT(*) AS RowCount FROM SoftwareTitles;"), 3);
  EXPECT_EQ(CountRows("SELECT COUNT(*) AS RowCount FROM SoftwareInstalls;"), 4);
  EXPECT_EQ(Installed("PC2"), (std::vector<std::string>{"Only2", "Shared"}));
}

TEST_F(SoftwareTest, LongTitlesAreCutBeforeTheyAreTrimmed) {
  db_.UpdateComputerHWUserInfo(Computer("PC1"), false);
  // Three spaces and 297 x are 300 characters; cutting them to 255 keeps the spaces and 252 x, and
  // trimming then leaves 252 x, which trimming before cutting would not give.
  std::string title = "   " + std::string(297, 'x');
  db_.UpdateSoftwareInstalls("PC1", Titles({title}), false);
  EXPECT_EQ(Installed("PC1"), std::vector<std::string>{std::string(252, 'x')});
  EXPECT_EQ(TdmQuenlar_DB::TruncateTitle("  abc  "), "abc");
}

TEST_F(SoftwareTest, AnyTextStoresUnchanged) {
  db_.UpdateComputerHWUserInfo(Computer("PC1"), false);
  // Quotes, statement text and non-ASCII characters must come back exactly as sent.
  const std::vector<std::string> odd = {"O'Brien's \"Tool\"; DROP TABLE Computers; --",
                                        "Caf\u00E9 \u65E5\u672C", "[bracket] /* not a comment */"};
  TStringList list;
  for (const auto& title : odd) list.Add(title);
  db_.UpdateSoftwareInstalls("PC1", list, false);
  auto installed = Installed("PC1");
  auto expected = odd;
  std::sort(expected.begin(), expected.end());
  std::sort(installed.begin(), installed.end());
  EXPECT_EQ(installed, expected);
  EXPECT_GE(db_.GetComputerID("PC1"), 1);
}

TEST_F(SoftwareTest, ComputerNamesOfAnyLengthStore) {
  // A 5000-character name with a NUL inside must be stored and returned whole, the part after the
  // NUL included.
  std::string name(5000, 'N');
  name += std::string("\0tail", 5);
  db_.UpdateComputerHWUserInfo(Computer(name), false);
  EXPECT_NE(db_.GetComputerID(name), -1);
  TStringList active;
  db_.GetActiveComputers(active);
  ASSERT_EQ(active.Count(), 1u);
  EXPECT_EQ(active[0], name);
}

TEST_F(SoftwareTest, TheKeepDateFlagLeavesTheSoftwareDate) {
  db_.UpdateComputerHWUserInfo(Computer("PC1"), false);
  TStringList due;
  // With the keep-date flag the software date stays unset, so the computer is still due; without
  // it the store sets the date.
  db_.UpdateSoftwareInstalls("PC1", Titles({"A"}), true);
  db_.GetDueSWUpdate(due, 1);
  EXPECT_EQ(due.Count(), 1u);
  db_.UpdateSoftwareInstalls("PC1", Titles({"A"}), false);
  db_.GetDueSWUpdate(due, 1);
  EXPECT_TRUE(due.Empty());
}

TEST_F(SoftwareTest, AnUnknownComputerStoresNothing) {
  db_.UpdateSoftwareInstalls("NOSUCH", Titles({"A"}), false);
  EXPECT_EQ(CountRows("SELECT COUNT(*) AS RowCount FROM SoftwareTitles;"), 0);
}

TEST_F(SoftwareTest, ARolledBackStoreLeavesNoDanglingTitle) {
  db_.UpdateComputerHWUserInfo(Computer("PC1"), false);
  db_.UpdateComputerHWUserInfo(Computer("PC2"), false);
  {
    // Every install insert fails, so the store rolls back after adding its new title.
    auto connection = Inspect();
    connection->Execute(
        "CREATE TRIGGER NoInstalls BEFORE INSERT ON SoftwareInstalls BEGIN SELECT "
        "RAISE(ABORT, 'install refused'); END;");
  }
  // The trigger rejects every install insert, so this store fails after it has already added its
  // new title.
  EXPECT_THROW(db_.UpdateSoftwareInstalls("PC1", Titles({"Fresh"}), false), Exception);
  // Reported before it is raised again.
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back().procName, "TdmQuenlar_DB.UpdateSoftwareInstalls");
  EXPECT_EQ(log_.back().level, 3);
  // The log line starts with the exception's class name and " : ".
  EXPECT_EQ(log_.back().msg.rfind("EDatabaseError : ", 0), 0u) << log_.back().msg;
  EXPECT_NE(log_.back().msg.find("install refused"), std::string::npos);
  {
    auto connection = Inspect();
    connection->Execute("DROP TRIGGER NoInstalls;");
  }
  // With the trigger gone, the same title stored for another computer must give one install that
  // joins a title row.
  db_.UpdateSoftwareInstalls("PC2", Titles({"Fresh"}), false);
  EXPECT_EQ(Installed("PC2"), std::vector<std::string>{"Fresh"});
  EXPECT_EQ(CountRows("SELECT COUNT(*) AS RowCount FROM SoftwareInstalls INNER JOIN "
                      "SoftwareTitles ON SoftwareInstalls.TitleId = SoftwareTitles.Id;"),
            1);
}

}  // namespace
}  // namespace quenlar
