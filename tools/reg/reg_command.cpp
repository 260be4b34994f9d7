/*
 * Implements the QUERY, ADD, DELETE, IMPORT and EXPORT commands over TRegistry. RunRegCommand
 * lower-cases the command word, answers /? anywhere on the line and dispatches. Each command
 * parses its own options with ParseArgs, turns the key text into a TKeyName with ParseKey, and
 * opens a TRegistry through Connect (EXPORT builds one directly) before touching keys. Failures
 * travel as exceptions: Fail throws ERegCommandError with a finished message, and RunRegCommand
 * turns it and every other caught exception into one "ERROR:" line and exit code 1. Prompts read
 * the given input stream, and at the end of that input a prompt counts as No.
 */
#include "reg_command.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

#include "platform/registry/reg_file_reader.h"
#include "platform/registry/registry.h"
#include "reg_data.h"
#include "util/display_text.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// The reg.exe wording, printed to `out` after success or cancellation; kNotFound is also the error
// text for a missing key or value.
constexpr const char* kSuccess = "The operation completed successfully.";
constexpr const char* kCancelled = "The operation was cancelled by the user.";
constexpr const char* kNotFound =
    "The system was unable to find the specified registry key or value.";

// A failure the command reports as "ERROR: <text>".
class ERegCommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// RunRegCommand prints this text after "ERROR: " without escaping it, so a caller must escape any
// user or registry text it puts in.
[[noreturn]] void Fail(const std::string& text) {
  throw ERegCommandError(text);
}

// The hint names the command in capitals: "add" gives Type "quenlar-reg ADD /?" for usage. An
// empty command, as when there are no arguments, points at the plain "/?".
[[noreturn]] void SyntaxError(const std::string& command) {
  std::string usage = command.empty() ? "/?" : UpperCase(command) + " /?";
  Fail("Invalid syntax.\nType \"quenlar-reg " + usage + "\" for usage.");
}

// Printed to `out` when the command word is /?, -?, /h or --help, or when /? or -? appears
// anywhere after it.
const char* kUsage =
    "quenlar-reg QUERY KEY [/v NAME | /ve] [/s]\n"
    "quenlar-reg ADD KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]\n"
    "quenlar-reg DELETE KEY [/v NAME | /ve | /va] [/f]\n"
    "quenlar-reg IMPORT FILE\n"
    "quenlar-reg EXPORT KEY FILE [/y]\n"
    "\n"
    "KEY   [\\\\COMPUTER\\]ROOT\\SUBKEY, ROOT one of HKLM, HKCU, HKCR, HKU, HKCC\n"
    "      (or HKEY_LOCAL_MACHINE, ...); another computer offers HKLM and HKU only.\n"
    "TYPE  REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_QWORD, REG_BINARY, REG_NONE\n"
    "/v    the value NAME; /ve the default (unnamed) value; /va all values of the key\n"
    "/s    QUERY: the key and all its subkeys; ADD: the REG_MULTI_SZ separator (default \\0)\n"
    "/d    the data: REG_DWORD and REG_QWORD in decimal or 0x hexadecimal, REG_BINARY as\n"
    "      hexadecimal digits\n"
    "/f    change without asking; /y overwrite the export file without asking\n";

// The command line after the command word: positional arguments and options (/x or -x,
// without case), each option with its argument when it takes one.
struct TArgs {
  // Arguments that are not options, in their order; the command decides how many it needs.
  std::vector<std::string> positional;
  // Keyed by the lower-case name without its '/' or '-'; a flag maps to an empty string.
  std::map<std::string, std::string> options;
  bool Has(const std::string& name) const { return options.count(name) > 0; }
  // map::at throws for an absent name, so callers check Has first.
  const std::string& Get(const std::string& name) const { return options.at(name); }
};

// Starts at index 1 because args[0] is the command word. An argument is an option only when, after
// dropping its sign and lower-casing, it names an entry of `flags` or `withValue`: "/V" becomes
// "v", while "/tmp/x.reg" stays positional. A repeated option, or a valued option with nothing
// after it, is a syntax error.
TArgs ParseArgs(const std::string& command, const std::vector<std::string>& args,
                const std::vector<std::string>& flags, const std::vector<std::string>& withValue) {
  TArgs parsed;
  auto contains = [](const std::vector<std::string>& list, const std::string& name) {
    for (const std::string& entry : list) {
      if (entry == name) return true;
    }
    return false;
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the command's own option names are options: file paths start with '/' too.
    std::string name = arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-')
                           ? LowerCase(arg.substr(1))
                           : std::string();
    bool flag = !name.empty() && contains(flags, name);
    bool valued = !name.empty() && contains(withValue, name);
    if (!flag && !valued) {
      parsed.positional.push_back(arg);
      continue;
    }
    if (parsed.Has(name) || (valued && i + 1 >= args.size())) SyntaxError(command);
    // ++i consumes the option's argument, so that argument is never taken as an option or a
    // positional even when it starts with '/'.
    parsed.options[name] = flag ? std::string() : args[++i];
  }
  return parsed;
}

// "\\HOST\HKLM\Software\X" splits into computer HOST, root LocalMachine and path "Software\X".
struct TKeyName {
  std::string computer;  // empty for this computer
  TRootKey root = TRootKey::LocalMachine;
  std::string path;  // below the root, without leading backslash
  // As printed: the names' control characters escaped.
  std::string Display(const std::string& subkey = {}) const {
    // The subkey is relative to `path`, so recursive listings print full names from one TKeyName.
    std::string name = computer.empty() ? "" : "\\\\" + computer + "\\";
    name += RootKeyName(root);
    if (!path.empty()) name += "\\" + path;
    if (!subkey.empty()) name += "\\" + subkey;
    return EscapeControlChars(name);
  }
};

// A leading "\\" names a computer, which runs to the next backslash. It must be non-empty, must be
// followed by a root, and is refused when `remoteAllowed` is false, as EXPORT passes. A remote key
// accepts only the HKLM and HKU roots. Trailing backslashes are dropped, so "HKCU\Software\" has
// path "Software", and a bare root has an empty path.
TKeyName ParseKey(const std::string& text, bool remoteAllowed) {
  TKeyName key;
  std::string rest = text;
  if (rest.rfind("\\\\", 0) == 0) {
    std::size_t end = rest.find('\\', 2);
    // end == 2 is an empty computer name, as in "\\\HKLM".
    if (!remoteAllowed || end == std::string::npos || end == 2) Fail("Invalid key name.");
    key.computer = rest.substr(2, end - 2);
    rest = rest.substr(end + 1);
  }
  std::size_t end = rest.find('\\');
  // With no backslash, substr(0, npos) takes the whole remaining text as the root name.
  auto root = RootKeyFromName(rest.substr(0, end));
  if (!root) Fail("Invalid key name.");
  key.root = *root;
  if (!key.computer.empty() && key.root != TRootKey::LocalMachine && key.root != TRootKey::Users) {
    Fail("Invalid key name.");
  }
  key.path = end == std::string::npos ? "" : rest.substr(end + 1);
  while (!key.path.empty() && key.path.back() == '\\') key.path.pop_back();
  return key;
}

// A local key needs no extra step; for a remote key RegistryConnect must succeed, and otherwise
// the registry's last error becomes the message.
std::unique_ptr<TRegistry> Connect(const TKeyName& key) {
  auto registry = std::make_unique<TRegistry>(key.root);
  if (!key.computer.empty() && !registry->RegistryConnect(key.computer)) {
    Fail(RegistryErrorText(registry->LastError()));
  }
  return registry;
}

// Asks on standard input; anything but an answer starting with Y, including the end of the
// input, is No.
bool Confirm(const std::string& question, std::istream& in, std::ostream& out) {
  // Repeats the question until a trimmed answer starts with Y or N, so an answer such as "maybe"
  // asks again.
  for (;;) {
    out << question << " (Yes/No)? " << std::flush;
    std::string answer;
    if (!std::getline(in, answer)) {
      // Ends the prompt line so the next output starts on a new line.
      out << "\n";
      return false;
    }
    answer = Trim(answer);
    if (!answer.empty() && (answer[0] == 'y' || answer[0] == 'Y')) return true;
    if (!answer.empty() && (answer[0] == 'n' || answer[0] == 'N')) return false;
  }
}

// The empty name is the default value; this label is used in prompts and listings.
std::string ValueDisplayName(const std::string& name) {
  return name.empty() ? "(Default)" : name;
}

// Names and data come from hive files and other computers: their control characters are shown
// as escapes, never sent to the terminal.
void PrintValue(std::ostream& out, const std::string& name, const TRegValue& value) {
  out << "    " << EscapeControlChars(ValueDisplayName(name)) << "    " << RegTypeName(value.type)
      << "    " << EscapeControlChars(FormatRegData(value)) << "\n";
}

// One key's block, then its subkeys' blocks when recursing.
void PrintTree(TRegistry& registry, const TKeyName& key, const std::string& subkey,
               std::ostream& out) {
  // Each key is opened by its full path from the root: key path "Software" with subkey "A\B" opens
  // "\Software\A\B".
  std::string path = "\\" + key.path + (subkey.empty() ? "" : "\\" + subkey);
  // A key that cannot be opened is skipped, with neither its block nor its subkeys.
  if (!registry.OpenKeyReadOnly(path)) return;  // removed meanwhile
  out << key.Display(subkey) << "\n";
  // The values are read before the subkey loop because each recursive call opens another key on
  // the same registry object.
  for (const std::string& name : registry.GetValueNames()) {
    if (auto value = registry.ReadValue(name)) PrintValue(out, name, *value);
  }
  // A blank line closes every block, including one without values.
  out << "\n";
  for (const std::string& child : registry.GetKeyNames()) {
    PrintTree(registry, key, subkey.empty() ? child : subkey + "\\" + child, out);
  }
}

// Prints the keys, from `subkey` down, that hold the value; returns the number of matches.
int SearchValue(TRegistry& registry, const TKeyName& key, const std::string& subkey,
                const std::string& name, std::ostream& out) {
  std::string path = "\\" + key.path + (subkey.empty() ? "" : "\\" + subkey);
  // A key that cannot be opened adds no matches, and its subkeys are not searched.
  if (!registry.OpenKeyReadOnly(path)) return 0;
  int matches = 0;
  // Each key that holds the value gets its own block, with the key name and that one value.
  if (auto value = registry.ReadValue(name)) {
    out << key.Display(subkey) << "\n";
    PrintValue(out, name, *value);
    out << "\n";
    ++matches;
  }
  for (const std::string& child : registry.GetKeyNames()) {
    matches +=
        SearchValue(registry, key, subkey.empty() ? child : subkey + "\\" + child, name, out);
  }
  return matches;
}

// /v and /ve exclude each other. The result is the value name, the empty string for the default
// value, or nullopt when neither was given, which callers read as the whole key.
std::optional<std::string> ValueOption(const TArgs& args, const std::string& command) {
  if (args.Has("v") && args.Has("ve")) SyntaxError(command);
  if (args.Has("v")) return args.Get("v");
  if (args.Has("ve")) return std::string();
  return std::nullopt;
}

int Query(const std::vector<std::string>& argv, std::ostream& out) {
  TArgs args = ParseArgs("query", argv, {"ve", "s"}, {"v"});
  if (args.positional.size() != 1) SyntaxError("query");
  TKeyName key = ParseKey(args.positional[0], true);
  auto value = ValueOption(args, "query");
  auto registry = Connect(key);
  // The key must exist before anything is printed, so a missing key produces only the error.
  if (!registry->OpenKeyReadOnly("\\" + key.path)) Fail(kNotFound);

  out << "\n";
  if (args.Has("s")) {
    if (value) {
      int matches = SearchValue(*registry, key, "", *value, out);
      out << "End of search: " << matches << " match(es) found.\n";
      // No match means exit code 1, after the "0 match(es)" line.
      return matches > 0 ? 0 : 1;
    }
    PrintTree(*registry, key, "", out);
    return 0;
  }
  // A single value: a missing named value is an error, while a missing default value is shown as
  // not set.
  if (value) {
    auto data = registry->ReadValue(*value);
    if (!data) {
      // An unset default value is shown, as Windows shows it.
      if (!value->empty()) Fail(kNotFound);
      out << key.Display() << "\n    (Default)    REG_SZ    (value not set)\n\n";
      return 0;
    }
    out << key.Display() << "\n";
    PrintValue(out, *value, *data);
    out << "\n";
    return 0;
  }
  // Without /v, /ve or /s: one block of the key's values, left out when there are none, then the
  // full name of each direct subkey on its own line.
  std::vector<std::string> values = registry->GetValueNames();
  if (!values.empty()) {
    out << key.Display() << "\n";
    for (const std::string& name : values) {
      if (auto data = registry->ReadValue(name)) PrintValue(out, name, *data);
    }
    out << "\n";
  }
  for (const std::string& child : registry->GetKeyNames()) out << key.Display(child) << "\n";
  return 0;
}

int Add(const std::vector<std::string>& argv, std::istream& in, std::ostream& out) {
  TArgs args = ParseArgs("add", argv, {"ve", "f"}, {"v", "t", "s", "d"});
  if (args.positional.size() != 1) SyntaxError("add");
  TKeyName key = ParseKey(args.positional[0], true);
  auto name = ValueOption(args, "add");
  TRegDataType type = TRegDataType::String;
  if (args.Has("t")) {
    auto parsed = RegTypeFromName(args.Get("t"));
    if (!parsed) Fail("Invalid type '" + EchoText(args.Get("t")) + "'.");
    type = *parsed;
  }
  // The default separator is the two characters backslash and zero, matched literally in the /d
  // text, so "a\0b" gives the items "a" and "b". /s replaces it with exactly one character, and
  // only for REG_MULTI_SZ.
  std::string separator = "\\0";
  if (args.Has("s")) {
    if (type != TRegDataType::MultiString || args.Get("s").size() != 1) SyntaxError("add");
    separator = args.Get("s");
  }
  // A type or data without /v or /ve is a syntax error, so a bare ADD only opens the key.
  if (!name && (args.Has("t") || args.Has("d"))) SyntaxError("add");
  std::optional<TRegValue> value;
  // Data is parsed before connecting, so invalid data fails before the registry is touched.
  // Without /d the empty text is parsed, giving 0 for REG_DWORD or an empty string for REG_SZ.
  if (name) value = ParseRegData(type, args.Has("d") ? args.Get("d") : "", separator);

  auto registry = Connect(key);
  if (!registry->OpenKey("\\" + key.path, true)) Fail(RegistryErrorText(registry->LastError()));
  if (value) {
    // Asks only when /f is absent and the value exists. No, or the end of the input, returns 1
    // with the cancel message and writes nothing.
    if (!args.Has("f") && registry->ValueExists(*name) &&
        !Confirm("Value " + EscapeControlChars(ValueDisplayName(*name)) + " exists, overwrite", in,
                 out)) {
      out << kCancelled << "\n";
      return 1;
    }
    registry->WriteValue(*name, *value);
  }
  out << kSuccess << "\n";
  return 0;
}

int Delete(const std::vector<std::string>& argv, std::istream& in, std::ostream& out) {
  TArgs args = ParseArgs("delete", argv, {"ve", "va", "f"}, {"v"});
  if (args.positional.size() != 1) SyntaxError("delete");
  TKeyName key = ParseKey(args.positional[0], true);
  auto name = ValueOption(args, "delete");
  // /va excludes /v and /ve as well.
  if (name && args.Has("va")) SyntaxError("delete");
  auto registry = Connect(key);
  bool force = args.Has("f");

  // With no value option, the key itself is deleted.
  if (!name && !args.Has("va")) {
    // An empty path is the root itself, which is refused.
    if (key.path.empty()) Fail("Access is denied.");
    // Existence is checked before asking, so a missing key gives an error and no prompt.
    if (!registry->KeyExists("\\" + key.path)) Fail(kNotFound);
    if (!force && !Confirm("Permanently delete the registry key " + key.Display(), in, out)) {
      out << kCancelled << "\n";
      return 1;
    }
    if (!registry->DeleteKey("\\" + key.path)) Fail(RegistryErrorText(registry->LastError()));
    out << kSuccess << "\n";
    return 0;
  }
  // Value deletions need an existing key, opened with false as its second argument; a key that
  // does not open is reported as not found.
  if (!registry->OpenKey("\\" + key.path, false)) Fail(kNotFound);
  if (name) {
    if (!registry->ValueExists(*name)) Fail(kNotFound);
    if (!force &&
        !Confirm("Delete the registry value " + EscapeControlChars(ValueDisplayName(*name)), in,
                 out)) {
      out << kCancelled << "\n";
      return 1;
    }
    if (!registry->DeleteValue(*name)) Fail(RegistryErrorText(registry->LastError()));
  } else {
    if (!force && !Confirm("Delete all values under the registry key " + key.Display(), in, out)) {
      out << kCancelled << "\n";
      return 1;
    }
    // A failed delete counts as an error only while the value still exists, so a value removed
    // meanwhile is passed over.
    for (const std::string& value : registry->GetValueNames()) {
      if (!registry->DeleteValue(value) && registry->ValueExists(value)) {
        Fail(RegistryErrorText(registry->LastError()));
      }
    }
  }
  out << kSuccess << "\n";
  return 0;
}

int Import(const std::vector<std::string>& argv, std::ostream& out) {
  TArgs args = ParseArgs("import", argv, {}, {});
  if (args.positional.size() != 1) SyntaxError("import");
  const std::string& fileName = args.positional[0];
  // Only a regular file of a sensible size is read: /dev/zero or a FIFO would never end.
  TRegFileRead file = ReadRegFile(fileName);
  // A non-zero error means the file could not be read. A check other than Ok rejects the content,
  // with RegFileCheckText's reason, before ImportRegistryText sees any of it.
  if (file.error != 0) {
    Fail("Error opening the file " + EscapeControlChars(fileName) +
         ". There may be a disk or file system error.");
  }
  if (file.check != TRegFileCheck::Ok) {
    Fail("Cannot import " + EscapeControlChars(fileName) + ": " + RegFileCheckText(file.check) +
         ".");
  }
  // Any exception from the import reaches RunRegCommand's handlers.
  ImportRegistryText(file.bytes, fileName);
  out << kSuccess << "\n";
  return 0;
}

int Export(const std::vector<std::string>& argv, std::istream& in, std::ostream& out) {
  TArgs args = ParseArgs("export", argv, {"y"}, {});
  if (args.positional.size() != 2) SyntaxError("export");
  // Remote names are refused: EXPORT reads only this computer's registry.
  TKeyName key = ParseKey(args.positional[0], false);
  const std::string& fileName = args.positional[1];
  TRegistry registry(key.root);
  if (!registry.KeyExists("\\" + key.path)) Fail(kNotFound);
  // The text is built before the overwrite question, so a failure while exporting leaves an
  // existing file as it was.
  std::string text = ExportRegistryKey(key.root, key.path);
  // The error_code overload does not throw; on an error it returns false, and the file is treated
  // as absent and overwritten without asking.
  std::error_code ec;
  if (!args.Has("y") && std::filesystem::exists(fileName, ec) &&
      !Confirm("File " + EscapeControlChars(fileName) + " already exists. Overwrite", in, out)) {
    out << kCancelled << "\n";
    return 1;
  }
  // Binary mode writes the text byte for byte; trunc replaces any earlier content.
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  file << text;
  // Closing flushes, so checking the stream after close also catches write errors that show up
  // only at the flush.
  file.close();
  if (!file)
    Fail("Error writing the file " + EscapeControlChars(fileName) +
         ". There may be a disk or file system error.");
  out << kSuccess << "\n";
  return 0;
}

}  // namespace

int RunRegCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  try {
    // Without arguments the error points at the general "/?".
    if (args.empty()) SyntaxError("");
    std::string command = LowerCase(args[0]);
    if (command == "/?" || command == "-?" || command == "/h" || command == "--help") {
      out << kUsage;
      return 0;
    }
    // /? or -? anywhere prints the usage, even beside invalid options, because this check comes
    // before any parsing.
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "/?" || args[i] == "-?") {
        out << kUsage;
        return 0;
      }
    }
    if (command == "query") return Query(args, out);
    if (command == "add") return Add(args, in, out);
    if (command == "delete") return Delete(args, in, out);
    if (command == "import") return Import(args, out);
    if (command == "export") return Export(args, in, out);
    // An unknown command word is a syntax error.
    Fail("Invalid syntax.\nType \"quenlar-reg /?\" for usage.");
  } catch (const ERegCommandError& error) {
    // Printed unchanged, because every caller of Fail escapes the text it quotes.
    err << "ERROR: " << error.what() << "\n";
  } catch (const Exception& error) {
    // Messages of the registry quote file names and values already escaped and cut; escaping
    // again changes nothing in them and catches any other message.
    err << "ERROR: " << EscapeControlChars(error.Message()) << "\n";
  } catch (const std::exception& error) {
    err << "ERROR: " << EscapeControlChars(error.what()) << "\n";
  }
  // Every caught failure ends here with exit code 1, usage errors included.
  return 1;
}

}  // namespace quenlar
