// quenlar-labgen: writes a generated lab network into a folder.
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "lab/lab_error.h"
#include "labgen/lab_generator.h"
#include "platform/console/console.h"
#include "platform/system/process_context.h"

namespace {

// Printed to stdout for --help or -h, with exit code 0. After a problem, Usage prints it to
// stderr.
constexpr const char* kUsage =
    "usage: quenlar-labgen OUTDIR --hosts N --seed S [--domains D] [--domain-names A,B,...]\n"
    "                      [--titles T] [--force]\n"
    "Writes a lab network of N hosts generated from the seed S into OUTDIR. The same options\n"
    "always write the same lab. OUTDIR must be empty or absent; --force replaces the lab.ini,\n"
    "domains/ and hosts/ a previous run left there.\n";

// from_chars must consume the whole text, so "12x", "-1", "+5", an empty text and a number beyond
// 64 bits all fail, while "0" passes.
bool ParseCount(std::string_view text, std::uint64_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Exit code 2 marks a command-line problem, as opposed to 1 for a run that failed.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "quenlar-labgen: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  quenlar::IgnoreBrokenPipe();
  quenlar::StartProcessContext();
  quenlar::TLabGeneratorOptions options;
  fs::path output;
  bool haveHosts = false, haveSeed = false, force = false;
  // Options may come in any order, before or after OUTDIR. A repeated option overrides the earlier
  // one.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Tested before the general "--" branch because --force takes no value and must not consume
    // the next argument.
    if (arg == "--force") {
      force = true;
      continue;
    }
    // Every other "--" argument takes the next argument as its value, whatever it looks like. So
    // "--hosts --seed 5" makes "--seed" the hosts value, which then fails as not a whole number.
    if (arg.starts_with("--")) {
      if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
      std::string_view value = argv[++i];
      std::uint64_t number = 0;
      if (arg == "--domain-names") {
        // Cleared so that a repeated --domain-names replaces the earlier list instead of adding to
        // it.
        options.domainNames.clear();
        std::size_t start = 0;
        // The "<=" keeps a final empty piece: "A,B," gives "A", "B" and "", and an empty value
        // gives one empty name. Once start passes size(), at size()+1, the loop ends.
        while (start <= value.size()) {
          std::size_t comma = value.find(',', start);
          if (comma == std::string_view::npos) comma = value.size();
          options.domainNames.emplace_back(value.substr(start, comma - start));
          start = comma + 1;
        }
        continue;
      }
      // Parsed before the option name is checked, so an unknown option with a non-numeric value
      // reports "needs a whole number".
      if (!ParseCount(value, number)) return Usage(std::string(arg) + " needs a whole number");
      if (arg == "--hosts") {
        options.hosts = number;
        haveHosts = true;
      } else if (arg == "--seed") {
        options.seed = number;
        haveSeed = true;
      } else if (arg == "--domains") {
        options.domains = number;
      } else if (arg == "--titles") {
        options.softwareTitles = number;
      } else {
        return Usage("unknown option " + std::string(arg));
      }
      continue;
    }
    // Any argument not starting with "--", including a single-dash one other than -h, is taken as
    // OUTDIR.
    if (!output.empty()) return Usage("more than one output folder");
    output = arg;
  }
  // The seed and host count are demanded even though the options have defaults, so every command
  // line names what reproduces its lab.
  if (output.empty() || !haveHosts || !haveSeed)
    return Usage("OUTDIR, --hosts and --seed are needed");
  try {
    std::error_code error;
    // The error_code forms do not throw. If exists fails, the folder counts as absent; if is_empty
    // fails, it counts as not empty and needs --force.
    if (fs::exists(output, error) && !fs::is_empty(output, error)) {
      if (!force) {
        std::fprintf(stderr, "quenlar-labgen: %s is not empty (use --force to replace its lab)\n",
                     output.c_str());
        return 1;
      }
      // Only the three entries a run writes are removed, and any other files stay. These throwing
      // forms raise filesystem_error, which is reported below with exit code 1.
      fs::remove_all(output / "hosts");
      fs::remove_all(output / "domains");
      fs::remove(output / "lab.ini");
    }
    quenlar::TGeneratedLab lab = quenlar::GenerateLab(options);
    quenlar::WriteGeneratedLab(output, lab, options);
    std::printf("%zu hosts in %zu domains written to %s\n", lab.hosts.size(), lab.domains.size(),
                output.c_str());
    return 0;
  } catch (const std::exception& error) {
    // Errors from generation, writing or removal all land here and exit with 1. One example is the
    // invalid_argument GenerateLab raises for zero hosts.
    std::fprintf(stderr, "quenlar-labgen: %s\n", error.what());
    return 1;
  }
}
