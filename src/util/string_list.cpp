/*
 * A vector of text and integer pairs, kept either in insertion order or ordered by Compare under
 * the current case rule. Add, Find and IndexOf scan linearly or binary-search depending on
 * sorted_, so SetSorted and SetCaseSensitive re-sort at once and positional edits are refused on a
 * sorted list. Text and SetText join with CR LF and split at any line end; the file methods build
 * on them, reading UTF-8 or Windows-1252 and replacing the target through a renamed temporary
 * file.
 */
#include "util/string_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar {

namespace {

[[noreturn]] void RaiseIndexError(std::size_t index) {
  throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

[[noreturn]] void RaiseSortedError() {
  throw EStringListError("Operation not allowed on sorted list");
}

[[noreturn]] void RaiseFileError(const char* action, const std::string& path, int error) {
  throw EInOutError(std::string("Cannot ") + action + " file \"" + path + "\". " +
                    std::strerror(error));
}

// Writes the whole buffer, retrying after interruptions and short writes.
bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t written = ::write(fd, data.data() + done, data.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// Gives each temporary file made by this process a distinct suffix, even across threads.
std::atomic<unsigned> tempCounter{0};

}  // namespace

const TStringList::Item& TStringList::At(std::size_t index) const {
  if (index >= items_.size()) RaiseIndexError(index);
  return items_[index];
}

TStringList::Item& TStringList::AtMut(std::size_t index) {
  if (index >= items_.size()) RaiseIndexError(index);
  return items_[index];
}

int TStringList::Compare(std::string_view a, std::string_view b) const {
  if (caseSensitive_) {
    int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
  }
  return CompareText(a, b);
}

void TStringList::SetString(std::size_t index, std::string text) {
  if (sorted_) RaiseSortedError();
  AtMut(index).text = std::move(text);
}

long TStringList::Add(std::string text, std::int64_t object) {
  if (!sorted_) {
    items_.push_back(Item{std::move(text), object});
    return static_cast<long>(items_.size() - 1);
  }
  std::size_t index = 0;
  // Find leaves index at the first entry not less than text, so a new text goes there.
  if (Find(text, index)) {
    if (duplicates_ == TDuplicates::Ignore) return -1;
    if (duplicates_ == TDuplicates::Error) {
      throw EStringListError("String list does not allow duplicates");
    }
    // Accepted duplicates go after their equals, so equal texts keep the order they came in.
    while (index < items_.size() && Compare(items_[index].text, text) == 0) ++index;
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), Item{std::move(text), object});
  return static_cast<long>(index);
}

void TStringList::Insert(std::size_t index, std::string text, std::int64_t object) {
  if (sorted_) RaiseSortedError();
  if (index > items_.size()) RaiseIndexError(index);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), Item{std::move(text), object});
}

void TStringList::AddStrings(const TStringList& other) {
  // Adding a list to itself would iterate a vector that Add keeps growing, so a copy is added
  // instead.
  if (&other == this) {
    TStringList copy(other);
    AddStrings(copy);
    return;
  }
  for (const Item& item : other.items_) Add(item.text, item.object);
}

void TStringList::Delete(std::size_t index) {
  if (index >= items_.size()) RaiseIndexError(index);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TStringList::Assign(const TStringList& other) {
  if (&other == this) return;
  items_ = other.items_;
  sorted_ = other.sorted_;
  duplicates_ = other.duplicates_;
  caseSensitive_ = other.caseSensitive_;
}

long TStringList::IndexOf(std::string_view text) const {
  std::size_t index = 0;
  return Find(text, index) ? static_cast<long>(index) : -1;
}

bool TStringList::Find(std::string_view text, std::size_t& index) const {
  if (!sorted_) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (Compare(items_[i].text, text) == 0) {
        index = i;
        return true;
      }
    }
    index = items_.size();
    return false;
  }
  // First entry not less than the text.
  std::size_t low = 0;
  std::size_t high = items_.size();
  while (low < high) {
    std::size_t mid = low + (high - low) / 2;
    if (Compare(items_[mid].text, text) < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  index = low;
  // With equal entries this yields the first of them: items A, B, B, C and text "b",
  // case-insensitive, give index 1.
  return low < items_.size() && Compare(items_[low].text, text) == 0;
}

void TStringList::SetSorted(bool sorted) {
  // Only a list not yet sorted is sorted, and before sorted_ is set; turning sorting off leaves
  // the order as it is.
  if (sorted && !sorted_) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == caseSensitive_) return;
  caseSensitive_ = caseSensitive;
  // A different case rule can reorder entries, so a sorted list is re-sorted under the new
  // Compare.
  if (sorted_) Sort();
}

void TStringList::Sort() {
  // stable_sort keeps equal texts, such as "abc" and "ABC" when case-insensitive, in their current
  // order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
}

std::string TStringList::Text() const {
  std::string out;
  for (const Item& item : items_) {
    out += item.text;
    out += "\r\n";
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  // Each line goes through Add, so a sorted list orders the lines and applies its duplicates rule;
  // a final line end adds no empty entry.
  items_.clear();
  for (std::string& line : SplitLines(text)) Add(std::move(line));
}

long TStringList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    std::string_view entry = items_[i].text;
    std::size_t equals = entry.find('=');
    // Only the part before the first '=' is compared, under the list's case rule, and the first
    // match wins; entries without '=' never match.
    if (equals != std::string_view::npos && Compare(entry.substr(0, equals), name) == 0) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  long index = IndexOfName(name);
  if (index < 0) return {};
  const std::string& entry = items_[static_cast<std::size_t>(index)].text;
  // IndexOfName only returns entries containing '=', so the find succeeds; "a=b=c" gives "b=c" for
  // name "a".
  return entry.substr(entry.find('=') + 1);
}

void TStringList::LoadFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) RaiseFileError("open", path, errno);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) RaiseFileError("read", path, errno != 0 ? errno : EIO);
  std::string_view content = bytes;
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  // Files written by the Windows product are often plain Windows-1252.
  if (IsValidUtf8(content)) {
    SetText(content);
  } else {
    SetText(Cp1252ToUtf8(content));
  }
}

void TStringList::SaveToFile(const std::string& path) const {
  const std::string data = Text();
  // A temporary file beside the target, renamed over it, so readers never see a half-written
  // file and a failed save leaves the old one intact.
  std::string tempPath;
  int fd = -1;
  // Up to 100 names are tried; O_EXCL turns an existing name into EEXIST, which moves on to the
  // next counter value, while any other error stops at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempPath = path + ".~tmp" + std::to_string(::getpid()) + "_" +
               std::to_string(tempCounter.fetch_add(1));
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) RaiseFileError("create", path, errno);

  struct stat existing {};
  // A replaced file keeps its permission bits; a new one gets 0666 less the umask.
  if (::stat(path.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);

  // fsync before rename so the new contents reach the disk before the name points to them.
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  int error = errno;
  // A close failure counts only when nothing failed before, so the first error is the one
  // reported.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(tempPath.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  // On any failure the temporary file is removed and the target keeps its old contents.
  if (!ok) {
    ::unlink(tempPath.c_str());
    RaiseFileError("write", path, error);
  }
}

std::vector<std::string> TStringList::ToVector() const {
  std::vector<std::string> out;
  out.reserve(items_.size());
  for (const Item& item : items_) out.push_back(item.text);
  return out;
}

}  // namespace quenlar
