// quenlar-report's failures: each ends the program with a non-zero exit and a message that says
// what is wrong; and the stores are only ever read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "config/reg_settings.h"
#include "file_bytes.h"
#include "inventory/machine_info.h"
#include "platform/registry/registry.h"
#include "run_program.h"
#include "storage/jet/dm_quenlar_db.h"
#include "temp_dir.h"
#include "util/string_list.h"

namespace quenlar {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exactly as given, and an existing file is truncated. Empty bytes
// give an empty file.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A database from the template holding one computer with `record`'s values.
void MakeDatabase(const fs::path& dir, const TMachineInfoRec_QS2& record,
                  const std::string& software) {
  // The template database comes from the folder named by QUENLAR_BIN_DIR. copy_file with default
  // options throws if qsr.mdb already exists, so each directory gets only one database.
  const fs::path bin = std::getenv("QUENLAR_BIN_DIR");
  fs::copy_file(bin / "Quenlar.mdb", dir / "qsr.mdb");
  TdmQuenlar_DB db;
  db.ProgramDir = bin.string();
  db.OpenDatabase((dir / "qsr.mdb").string());
  // Without this upgrade the report rejects the copy, as the TemplateNotUpgraded case shows with
  // "has schema version -1".
  db.CheckAndUpgradeDB();
  db.UpdateComputerHWUserInfo(record, false);
  TStringList titles;
  // `software` holds the titles one per line, ending in CR LF as the callers pass them.
  titles.SetText(software);
  db.UpdateSoftwareInstalls(record.ComputerName, titles, false);
  db.CloseDatabase();
}

// The least a computer record needs for these tests: a name, online, NT 5.1 and one drive C:.
TMachineInfoRec_QS2 OneComputer(const std::string& name) {
  TMachineInfoRec_QS2 record;
  record.ComputerName = name;
  record.IsOnline = true;
  record.PlatformID = kPlatformNT;
  record.VersionMajor = 5;
  record.VersionMinor = 1;
  record.Drives.push_back({"", "C:", 100, 1, 4000, false, 0});
  return record;
}

// `what` becomes the test's name through the name generator below. `prepare` may be null when the
// case needs no files.
struct TFailure {
  const char* what;
  std::vector<std::string> args;  // "DIR" stands for the test's data directory
  std::function<void(const fs::path&)> prepare;
  const char* message;  // a part of the message on standard error
};

class ReportFailureTest : public ::testing::TestWithParam<TFailure> {};

// prepare runs before the arguments are built, so a path it creates exists by the time the program
// starts. Any argument that starts with "DIR" gets the temporary folder in place of those three
// letters; for example, "DIR/file" becomes "<temp>/file".
TEST_P(ReportFailureTest, EndsWithAMessageAndANonZeroExit) {
  TTempDir dir;
  if (GetParam().prepare) GetParam().prepare(dir.Path());
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().args) {
    args.push_back(arg.starts_with("DIR") ? dir.Path().string() + arg.substr(3) : arg);
  }
  const TProgramRun run = RunProgram("quenlar-report", args, {});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.errors.find(GetParam().message), std::string::npos) << run.errors;
  // A failure must write nothing to standard output, so no part of a report comes before the
  // error.
  EXPECT_TRUE(run.output.empty()) << run.output;
}

// The generator turns each case's `what` into its test name, so each one must be unique and a
// valid gtest name.
INSTANTIATE_TEST_SUITE_P(
    Failures, ReportFailureTest,
    ::testing::Values(
        TFailure{"UnknownCommand", {"--data", "DIR", "inventory"}, nullptr, "unknown command"},
        TFailure{"UnknownOption", {"--verbose", "summary"}, nullptr, "unknown option"},
        TFailure{"UnknownFormat", {"--format", "xml", "summary"}, nullptr, "unknown format"},
        TFailure{"NoCommand", {"--data", "DIR"}, nullptr, "no command"},
        TFailure{"MissingDataDir",
                 {"--data", "/nonexistent/quenlar", "summary"},
                 nullptr,
                 "\"/nonexistent/quenlar\" does not exist"},
        TFailure{"DataDirIsAFile",
                 {"--data", "DIR/file", "summary"},
                 [](const fs::path& d) { WriteFile(d / "file", "x"); },
                 "is not a folder"},
        TFailure{"NoStore", {"--data", "DIR", "summary"}, nullptr, "No inventory in"},
        TFailure{"DatabaseNotADatabase",
                 {"--data", "DIR", "computers"},
                 [](const fs::path& d) { WriteFile(d / "qsr.mdb", std::string(4096, 'Q')); },
                 "is not a database"},
        TFailure{"EmptyDatabase",
                 {"--data", "DIR", "computers"},
                 [](const fs::path& d) { WriteFile(d / "qsr.mdb", ""); },
                 "is empty, not a database"},
        TFailure{"TemplateNotUpgraded",
                 {"--data", "DIR", "summary"},
                 [](const fs::path& d) {
                   // A plain copy of the template that skips CheckAndUpgradeDB, so the file keeps
                   // its unupgraded schema.
                   fs::copy_file(fs::path(std::getenv("QUENLAR_BIN_DIR")) / "Quenlar.mdb",
                                 d / "qsr.mdb");
                 },
                 "has schema version -1"},
        TFailure{"NativeStoreDamaged",
                 {"--data", "DIR", "summary"},
                 [](const fs::path& d) { WriteFile(d / "Probe.cmp", "short"); },
                 "Could not load the native store"},
        TFailure{"UnknownComputer",
                 {"--data", "DIR", "software", "NOSUCHPC"},
                 [](const fs::path& d) { MakeDatabase(d, OneComputer("PC1"), "Title\r\n"); },
                 "No active computer NOSUCHPC"}),
    [](const ::testing::TestParamInfo<TFailure>& failure) { return failure.param.what; });

// Comparing the file's bytes before and after a full software report shows the run changed nothing
// in the database.
TEST(ReportToolTest, TheDatabaseIsOnlyRead) {
  TTempDir dir;
  MakeDatabase(dir.Path(), OneComputer("PC1"), "Alpha\r\nBeta\r\n");
  const std::string before = test::FileBytes(dir.Path() / "qsr.mdb");
  const TProgramRun run =
      RunProgram("quenlar-report", {"--data", dir.Path().string(), "software"}, {});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
            "Computer  Title  First seen           Deleted");
  EXPECT_EQ(test::FileBytes(dir.Path() / "qsr.mdb"), before);
}

// The writer stays open with PC2 written into it while the report runs. Both computers must
// appear, and each CSV row begins right after the CR LF that ends the previous line.
TEST(ReportToolTest, ReadsWhileTheProbeHoldsTheDatabaseOpen) {
  TTempDir dir;
  MakeDatabase(dir.Path(), OneComputer("PC1"), "Alpha\r\n");
  TdmQuenlar_DB writer;
  writer.OpenDatabase((dir.Path() / "qsr.mdb").string());
  writer.UpdateComputerHWUserInfo(OneComputer("PC2"), false);
  const TProgramRun run = RunProgram(
      "quenlar-report", {"--data", dir.Path().string(), "--format", "csv", "computers"}, {});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.output.find("\r\nPC1,"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\r\nPC2,"), std::string::npos) << run.output;
}

// The DataDir value is deleted before any assertion about the run. An ASSERT failure returns from
// the test, and it would otherwise leave the value in the registry for later tests.
TEST(ReportToolTest, TheDataDirectoryComesFromTheRegistryWithoutDataOption) {
  TTempDir dir;
  MakeDatabase(dir.Path(), OneComputer("PC1"), "Alpha\r\n");
  TRegistry registry(TRootKey::LocalMachine);
  ASSERT_TRUE(registry.OpenKey(kQuenlarServerKey, true));
  registry.WriteString("DataDir", dir.Path().string());
  const TProgramRun run = RunProgram("quenlar-report", {"summary"}, {});
  registry.DeleteValue("DataDir");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.output.find("  Path  " + dir.Path().string() + "/qsr.mdb\n"), std::string::npos)
      << run.output;
}

// ESC and BEL are placed in the user name, the software title and the model, along with a CR LF in
// the model. The text outputs of all three commands must hold no ESC or BEL, while CSV keeps the
// model's CR LF inside its quoted field.
TEST(ReportToolTest, ControlCharactersOfStoredTextsNeverReachTheTerminal) {
  TTempDir dir;
  TMachineInfoRec_QS2 record = OneComputer("PC1");
  record.UserName = "eve\x1b]0;owned\x07";
  record.Model = "Model\r\nInjected";
  MakeDatabase(dir.Path(), record, "Bad\x1b[2JTitle\r\n");
  for (const char* command : {"computers", "software", "summary"}) {
    const TProgramRun run =
        RunProgram("quenlar-report", {"--data", dir.Path().string(), command}, {});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << command;
    EXPECT_EQ(run.output.find('\x07'), std::string::npos) << command;
  }
  const TProgramRun csv = RunProgram(
      "quenlar-report", {"--data", dir.Path().string(), "--format", "csv", "computers"}, {});
  EXPECT_NE(csv.output.find(",\"Model\r\nInjected\","), std::string::npos) << csv.output;
}

TEST(ReportToolTest, HelpDescribesTheCommands) {
  const TProgramRun run = RunProgram("quenlar-report", {"--help"}, {});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("software [COMPUTER]"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace quenlar
