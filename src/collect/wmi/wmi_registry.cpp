/*
 * Reads a computer's registry through WMI's registry provider in namespace root\default.
 * Provider() creates the provider lazily, through the component's own services for the default
 * view or through a separate connection for a 32- or 64-bit view, and keeps it until the view
 * changes or the component deactivates. The subkey and value-name lists of the current key are
 * read once and cached; changing the root key, path or view clears them. Provider calls go through
 * CallProvider, so a platform failure raises TWmiException while a registry error code only yields
 * an empty result.
 */
#include "collect/wmi/wmi_registry.h"

#include "collect/wmi/wmi_exception.h"
#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar {

namespace {

// A provider method result: platform failures become TWmiException, registry error codes
// (the method's own return value) leave the result empty.
template <typename TCall>
TRegProvResult CallProvider(TCall&& call) {
  TRegProvResult result;
  try {
    result = call();
  } catch (const EWbemError& error) {
    RaiseWmiException(error);
  }
  // ReturnValue stays set, which lets callers tell a failed read from an empty one, as
  // GetValueNames and GetValue do.
  if (result.ReturnValue != 0) return TRegProvResult{result.ReturnValue};
  return result;
}

std::string StripBackslashes(const std::string& path) {
  // Leading and trailing backslashes go: "\Software\Foo\" gives "Software\Foo", and a path of only
  // backslashes gives "".
  const auto first = path.find_first_not_of('\\');
  if (first == std::string::npos) return {};
  const auto last = path.find_last_not_of('\\');
  return path.substr(first, last - first + 1);
}

TRegProvArch PlatformArch(TProviderArch arch) {
  switch (arch) {
    case TProviderArch::ra32bit:
      return TRegProvArch::Bits32;
    case TProviderArch::ra64bit:
      return TRegProvArch::Bits64;
    case TProviderArch::raDefault:
      break;
  }
  // raDefault, and any value outside the enumerators, maps to the default view.
  return TRegProvArch::Default;
}

}  // namespace

TWmiRegistry::TWmiRegistry() {
  // Replaces the base's root\cimv2 default; the per-view connection in Provider uses the same
  // namespace.
  SetNameSpace("root\\default");
}

TWmiRegistry::~TWmiRegistry() {
  // The base releases the services without calling back into this class.
  provider_.reset();
  viewServices_.reset();
}

void TWmiRegistry::SetRootKey(std::uint32_t rootKey) {
  if (rootKey == rootKey_) return;
  rootKey_ = rootKey;
  // The cached lists describe the old key, so they are dropped.
  ClearCaches();
}

void TWmiRegistry::SetCurrentPath(const std::string& path) {
  if (path == currentPath_) return;
  currentPath_ = path;
  ClearCaches();
}

void TWmiRegistry::SetProviderArch(TProviderArch arch) {
  if (arch == providerArch_) return;
  providerArch_ = arch;
  // Dropping the provider and its connection makes the next Provider() call build one for the new
  // view.
  provider_.reset();
  viewServices_.reset();
  // Another view shows other keys: names read through the old one no longer hold.
  ClearCaches();
}

void TWmiRegistry::Deactivated() {
  provider_.reset();
  viewServices_.reset();
  // The next connection may be to another computer.
  ClearCaches();
}

void TWmiRegistry::ClearCaches() {
  subKeysRead_ = false;
  subKeys_.clear();
  valueNamesRead_ = false;
  valueNames_.clear();
}

TStdRegProv* TWmiRegistry::Provider() {
  // Inactive: nullptr, and each caller decides whether that is an error or just an empty answer.
  if (!Active()) return nullptr;
  if (provider_) return provider_.get();
  const TRegProvArch arch = PlatformArch(providerArch_);
  std::shared_ptr<TStdRegProv> provider;
  std::unique_ptr<TWmiServices> viewServices;
  try {
    if (arch == TRegProvArch::Default) {
      provider = Services()->RegistryProvider(arch);
    } else {
      // A view is chosen per connection: a separate one to the same computer, under the
      // caller's own account.
      TWmiConnectParams params;
      // Only the machine name is carried over, cut to WMI's limit; the credentials and the
      // component's namespace are not.
      params.MachineName = CutToWideLength(MachineName(), kWmiMaxNameLength);
      params.NameSpace = "root\\default";
      params.Options = {{"__ProviderArchitecture", IntToStr(static_cast<int>(arch))},
                        {"__RequiredArchitecture", "true"}};
      viewServices = Connect(params);
      provider = viewServices->RegistryProvider(arch);
    }
  } catch (const EWbemError& error) {
    RaiseWmiException(error);
  }
  // A call that returned no provider raises TWmiException with this fixed failure code.
  if (!provider) CheckWbem(static_cast<std::int32_t>(0x80041002));
  // Stored only after success, so a failed attempt is tried again on the next call.
  provider_ = std::move(provider);
  viewServices_ = std::move(viewServices);
  return provider_.get();
}

TStdRegProv& TWmiRegistry::ActiveProvider() {
  TStdRegProv* provider = Provider();
  // Value reads use this and raise; the list and existence queries use Provider() and answer empty
  // or false instead.
  if (!provider) throw TWmiException("Component is not Active.");
  return *provider;
}

const std::vector<std::string>& TWmiRegistry::GetSubKeys() {
  if (subKeysRead_) return subKeys_;
  TStdRegProv* provider = Provider();
  if (!provider) return subKeys_;  // empty, and not remembered
  // A registry error code leaves Names empty and still marks the list read, so the empty answer is
  // kept until the key changes.
  subKeys_ = CallProvider([&] { return provider->EnumKey(rootKey_, currentPath_); }).Names;
  subKeysRead_ = true;
  return subKeys_;
}

const std::vector<TWmiRegValueName>& TWmiRegistry::GetValueNames() {
  if (valueNamesRead_) return valueNames_;
  TStdRegProv* provider = Provider();
  if (!provider) return valueNames_;
  const TRegProvResult result =
      CallProvider([&] { return provider->EnumValues(rootKey_, currentPath_); });
  valueNames_.clear();
  for (std::size_t i = 0; i < result.Names.size(); ++i) {
    // A missing type defaults to kRegSz.
    valueNames_.push_back({result.Names[i], i < result.Types.size() ? result.Types[i] : kRegSz});
  }
  // A key without named values still has its unnamed default value; a key that could not
  // be read has nothing.
  if (valueNames_.empty() && result.ReturnValue == 0) valueNames_.push_back({"", kRegSz});
  valueNamesRead_ = true;
  return valueNames_;
}

bool TWmiRegistry::ValueExists(const std::string& name) {
  // Case-insensitive: "Version" matches a value named "VERSION".
  const std::string wanted = UpperCase(name);
  for (const TWmiRegValueName& value : GetValueNames()) {
    if (UpperCase(value.Name) == wanted) return true;
  }
  return false;
}

bool TWmiRegistry::KeyExists(const std::string& path) {
  TStdRegProv* provider = Provider();
  if (!provider) return false;
  // "Software\Foo" is checked by enumerating "SOFTWARE" and comparing "SOFTWARE\" plus each name
  // in upper case; a one-level path enumerates the root key itself.
  const std::string wanted = UpperCase(StripBackslashes(path));
  const auto separator = wanted.rfind('\\');
  const std::string parent = separator == std::string::npos ? "" : wanted.substr(0, separator);
  const TRegProvResult result = CallProvider([&] { return provider->EnumKey(rootKey_, parent); });
  for (const std::string& name : result.Names) {
    const std::string candidate = parent.empty() ? name : parent + "\\" + name;
    if (UpperCase(candidate) == wanted) return true;
  }
  return false;
}

std::string TWmiRegistry::ReadString(const std::string& name) {
  TStdRegProv& provider = ActiveProvider();
  // A registry error gives empty text, the same as an empty value.
  return CallProvider([&] { return provider.GetStringValue(rootKey_, currentPath_, name); }).Text;
}

std::string TWmiRegistry::ReadBinaryAsText(const std::string& name) {
  TStdRegProv& provider = ActiveProvider();
  const std::vector<std::uint8_t> bytes =
      CallProvider([&] { return provider.GetBinaryValue(rootKey_, currentPath_, name); }).Bytes;
  // Up to the first zero code unit; a final odd byte belongs to no character.
  std::size_t end = 0;
  while (end + 1 < bytes.size() && (bytes[end] != 0 || bytes[end + 1] != 0)) end += 2;
  // Bytes 41 00 42 00 00 00 43 00 stop at the zero unit with end 4, giving "AB"; three bytes 41 00
  // 42 give "A".
  return Utf16LeToUtf8(std::string(bytes.begin(), bytes.begin() + static_cast<long>(end)));
}

TWmiRegValue TWmiRegistry::GetValue(const std::string& name) {
  TStdRegProv& provider = ActiveProvider();
  const std::string wanted = UpperCase(name);
  const TWmiRegValueName* found = nullptr;
  // Found through the cached names, so the value's type is known without another provider call;
  // the provider is still asked with the caller's spelling.
  for (const TWmiRegValueName& value : GetValueNames()) {
    if (UpperCase(value.Name) == wanted) {
      found = &value;
      break;
    }
  }
  TWmiRegValue out;
  if (!found) return out;  // Null
  // From here a found value is at least Empty; each case upgrades it to its kind only when the
  // read returned 0, and an unlisted type stays Empty.
  out.Kind = TWmiRegValue::TKind::Empty;
  const std::string& path = currentPath_;
  switch (found->Type) {
    case kRegSz: {
      auto r = CallProvider([&] { return provider.GetStringValue(rootKey_, path, name); });
      if (r.ReturnValue == 0) out.Kind = TWmiRegValue::TKind::String;
      out.Text = r.Text;
      break;
    }
    case kRegExpandSz: {
      auto r = CallProvider([&] { return provider.GetExpandedStringValue(rootKey_, path, name); });
      if (r.ReturnValue == 0) out.Kind = TWmiRegValue::TKind::ExpandString;
      out.Text = r.Text;
      break;
    }
    case kRegBinary: {
      auto r = CallProvider([&] { return provider.GetBinaryValue(rootKey_, path, name); });
      if (r.ReturnValue == 0) out.Kind = TWmiRegValue::TKind::Binary;
      out.Bytes = r.Bytes;
      break;
    }
    case kRegDWord: {
      auto r = CallProvider([&] { return provider.GetDWORDValue(rootKey_, path, name); });
      if (r.ReturnValue == 0) out.Kind = TWmiRegValue::TKind::DWord;
      out.DWord = r.DWord;
      break;
    }
    case kRegMultiSz: {
      auto r = CallProvider([&] { return provider.GetMultiStringValue(rootKey_, path, name); });
      if (r.ReturnValue == 0) out.Kind = TWmiRegValue::TKind::MultiString;
      out.Texts = r.Texts;
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace quenlar
