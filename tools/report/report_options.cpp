/*
 * Parses the report's command line into TReportOptions and holds the usage text. Options and words
 * may come in any order. --data and --format take the next argument, and anything else starting
 * with "-" is refused. The remaining words give the command and, for software, one computer name.
 * Errors come back as text, with the user's input passed through EchoText.
 */
#include "report_options.h"

#include "util/display_text.h"

namespace quenlar {

const char* ReportUsage() {
  return "usage: quenlar-report [--data DIR] [--format text|csv|json] COMMAND\n"
         "commands:\n"
         "  summary             computers, operating systems, roles, storage, software, last scan\n"
         "  computers           one row per active computer\n"
         "  software [COMPUTER] one row per installation, or only those of COMPUTER\n"
         "options:\n"
         "  --data DIR          the data directory (default: the registry value DataDir)\n"
         "  --format FORMAT     text (default), csv (RFC 4180) or json (one array of objects)\n"
         "  --help              this text\n";
}

bool ParseReportOptions(const std::vector<std::string>& args, TReportOptions& options,
                        std::string& error) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // --help takes effect at once, and the arguments after it are not checked, even invalid ones.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return true;
    }
    // A value that starts with "-" is still taken as the value; for example, "--data -x" sets the
    // folder to "-x".
    if (arg == "--data" || arg == "--format") {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      const std::string& value = args[++i];
      if (arg == "--data") {
        if (value.empty()) {
          error = "--data needs a folder";
          return false;
        }
        options.dataDir = value;
      } else if (value == "text") {
        options.format = TReportFormat::Text;
      } else if (value == "csv") {
        options.format = TReportFormat::Csv;
      } else if (value == "json") {
        options.format = TReportFormat::Json;
      } else {
        error = "unknown format \"" + EchoText(value) + "\" (text, csv or json)";
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option \"" + EchoText(arg) + "\"";
      return false;
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) {
    error = "no command given (summary, computers or software)";
    return false;
  }
  const std::string& command = words[0];
  // `allowed` is the number of words the command accepts; for example, "software pc1 pc2" fails
  // and names "pc2".
  std::size_t allowed = 1;
  if (command == "summary") {
    options.command = TReportCommand::Summary;
  } else if (command == "computers") {
    options.command = TReportCommand::Computers;
  } else if (command == "software") {
    options.command = TReportCommand::Software;
    allowed = 2;
    // Without a second word, `computer` keeps its value, which is empty by default.
    if (words.size() > 1) options.computer = words[1];
  } else {
    error = "unknown command \"" + EchoText(command) + "\" (summary, computers or software)";
    return false;
  }
  if (words.size() > allowed) {
    error = "unexpected argument \"" + EchoText(words[allowed]) + "\" after " + command;
    return false;
  }
  return true;
}

}  // namespace quenlar
