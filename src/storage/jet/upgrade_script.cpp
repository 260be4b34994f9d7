#include "storage/jet/upgrade_script.h"

#include "util/string_utils.h"

namespace quenlar {

std::vector<std::string> SplitUpgradeScript(const std::vector<std::string>& lines) {
  std::vector<std::string> statements;
  std::string statement;
  bool inComment = false;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    // The closing test comes first so that any line ending a block comment ends it, whatever
    // else the line looks like.
    if (StartsText("/*", line) || StartsText("{", line)) inComment = true;
    if (EndsText("*/", line) || StartsText("}", line)) {
      inComment = false;
      continue;
    }
    if (inComment || line.empty() || StartsText("--", line)) continue;
    if (SameText(line, "PROCESS;")) {
      // An empty statement would only fail in the engine; a stray separator is harmless.
      if (!statement.empty()) statements.push_back(std::move(statement));
      statement.clear();
      continue;
    }
    statement += line;
    statement += "\r\n";
  }
  if (!Trim(statement).empty()) statements.push_back(std::move(statement));
  return statements;
}

std::string UpgradeScriptPath(const std::string& programDir, int version) {
  return programDir + "/upgrade/Microsoft Jet Database/" + std::to_string(version) + ".sql";
}

}  // namespace quenlar
