// quenlar-dbtemplate: builds the template inventory database from its Jet script.
//   quenlar-dbtemplate OUTPUT SCRIPT
// The script uses the syntax of the upgrade scripts. OUTPUT must not exist yet; when a statement
// fails the half-made file is removed, so a failed build never leaves a template behind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/console/console.h"
#include "platform/system/process_context.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/upgrade_script.h"
#include "util/exception.h"
#include "util/string_utils.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: quenlar-dbtemplate OUTPUT SCRIPT\n"
               "  creates the database file OUTPUT (which must not exist) and runs the\n"
               "  statements of the Jet script SCRIPT in it\n");
  return 2;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw quenlar::EInOutError("Cannot read the script file \"" + path + "\".");
  std::ostringstream text;
  text << in.rdbuf();
  return quenlar::SplitLines(text.str());
}

// `created` is set once OUTPUT is ours, so a failure removes only a file this run made.
void Build(const std::string& output, const std::vector<std::string>& statements, bool& created) {
  quenlar::CreateJetDatabase(output);
  created = true;
  quenlar::TJetConnection connection;
  connection.Open(output);
  for (const std::string& statement : statements) {
    try {
      connection.Execute(statement);
    } catch (quenlar::Exception& error) {
      error.SetMessage(error.Message() + " SQL:\"" + statement + "\"");
      throw;
    }
  }
  connection.Close();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quenlar;
  IgnoreBrokenPipe();
  StartProcessContext();
  if (argc != 3) return Usage();
  const std::string output = argv[1];
  const std::string script = argv[2];
  bool created = false;
  try {
    std::vector<std::string> statements = SplitUpgradeScript(ReadLines(script));
    Build(output, statements, created);
    std::printf("%s: %zu statements\n", output.c_str(), statements.size());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", DescribeException(error).c_str());
    if (created) {
      std::error_code ignored;
      std::filesystem::remove(output, ignored);
    }
    return 1;
  }
  return 0;
}
