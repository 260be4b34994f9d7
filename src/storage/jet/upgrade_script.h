#pragma once
// The upgrade scripts shipped beside the program ("upgrade/Microsoft Jet Database/N.sql") hold
// Jet statements one after another. Their line syntax:
// - every line is trimmed before any test; empty lines are ignored;
// - a line starting with "--" is a comment;
// - a line starting with "/*" or "{" opens a block comment; a line ending with "*/" or starting
//   with "}" closes it and is dropped, also when no comment is open (so a statement line with a
//   trailing "*/" comment is dropped whole); a line that opens and closes is simply skipped;
// - a line equal to "PROCESS;" (any letter case) ends the statement collected so far;
// - at the end of the file the collected statement, if any, ends too.
#include <string>
#include <vector>

namespace quenlar {

// The statements of a script in the order they run. Each statement's lines are joined with
// CR LF, including one after its last line: failures quote the statement text exactly so.
// A "PROCESS;" with nothing collected before it yields no statement.
std::vector<std::string> SplitUpgradeScript(const std::vector<std::string>& lines);

// programDir + "/upgrade/Microsoft Jet Database/" + version + ".sql": local paths are joined
// with this platform's delimiter.
std::string UpgradeScriptPath(const std::string& programDir, int version);

}  // namespace quenlar
