/*
 * Checks JoinDataFile, which joins a data-file name onto the data directory only when the name is
 * one plain file directly inside it; one leading slash or backslash is allowed.
 */
#include "config/data_file_path.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlar {
namespace {

struct DataFileCase {
  std::string dataFile;
  bool accepted;
  std::string path;  // when accepted
};

class JoinDataFileTest : public ::testing::TestWithParam<DataFileCase> {};

// The output starts as "unchanged" so that a rejected name is seen to leave it untouched.
TEST_P(JoinDataFileTest, AcceptsOnlyAFileOfTheDataDirectory) {
  std::string path = "unchanged";
  EXPECT_EQ(JoinDataFile("/srv/quenlar", GetParam().dataFile, path), GetParam().accepted);
  EXPECT_EQ(path, GetParam().accepted ? GetParam().path : "unchanged");
}

// Rejected forms include an empty name, a bare separator, dot names, parent-directory steps, a
// sub-directory, a doubled leading separator and a name containing a line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinDataFileTest,
    ::testing::Values(DataFileCase{"/Probe.cmp", true, "/srv/quenlar/Probe.cmp"},
                      DataFileCase{"\\Probe.cmp", true, "/srv/quenlar/Probe.cmp"},
                      DataFileCase{"Inventory.cmp", true, "/srv/quenlar/Inventory.cmp"},
                      DataFileCase{"", false, ""}, DataFileCase{"/", false, ""},
                      DataFileCase{"\\", false, ""}, DataFileCase{"\\..", false, ""},
                      DataFileCase{"/.", false, ""}, DataFileCase{"\\..\\..\\evil.cmp", false, ""},
                      DataFileCase{"/../evil.cmp", false, ""},
                      DataFileCase{"sub/Probe.cmp", false, ""},
                      DataFileCase{"//Probe.cmp", false, ""},
                      DataFileCase{"Probe\n.cmp", false, ""}));

}  // namespace
}  // namespace quenlar
