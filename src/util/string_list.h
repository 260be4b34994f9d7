#pragma once
// The one list of texts the whole system uses: optionally sorted, with a duplicates rule,
// case-insensitive by default, and an attached integer value per entry (an address, a flag,
// an index), as the original tool set's string list offered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/exception.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(EStringListError, Exception);

enum class TDuplicates { Accept, Ignore, Error };

class TStringList {
 public:
  TStringList() = default;
  TStringList(bool sorted, TDuplicates duplicates) : sorted_(sorted), duplicates_(duplicates) {}

  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const std::string& operator[](std::size_t index) const { return At(index).text; }
  const std::string& Strings(std::size_t index) const { return At(index).text; }
  void SetString(std::size_t index, std::string text);  // raises when the list is sorted
  std::int64_t Objects(std::size_t index) const { return At(index).object; }
  void SetObject(std::size_t index, std::int64_t object) { AtMut(index).object = object; }

  // Adds respecting Sorted and Duplicates: returns the index of the entry, or -1 when the
  // text was ignored as a duplicate; raises EStringListError for TDuplicates::Error.
  // Duplicates are only detected in a sorted list, as in the original class.
  long Add(std::string text, std::int64_t object = 0);
  void Insert(std::size_t index, std::string text, std::int64_t object = 0);  // unsorted only
  void AddStrings(const TStringList& other);
  void Delete(std::size_t index);
  void Clear() { items_.clear(); }
  void Assign(const TStringList& other);  // copies entries and settings

  long IndexOf(std::string_view text) const;  // -1 when absent; binary search when sorted
  // Sorted lists: true when found; index is the match or the insertion point.
  bool Find(std::string_view text, std::size_t& index) const;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);  // sorting an unsorted list keeps equal texts in order
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);
  void Sort();

  // Entries joined, each followed by CR LF; SetText splits at CR LF, LF or CR.
  std::string Text() const;
  void SetText(std::string_view text);
  // "name=value" entries.
  long IndexOfName(std::string_view name) const;
  std::string Values(std::string_view name) const;

  // Plain lines of a UTF-8 text file (a Windows-1252 file is converted when it is not UTF-8).
  // Raise EInOutError naming the file on failure.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;  // CR LF line ends, atomic replace

  std::vector<std::string> ToVector() const;
  auto begin() const { return ItemIterator{items_.begin()}; }
  auto end() const { return ItemIterator{items_.end()}; }

 private:
  struct Item {
    std::string text;
    std::int64_t object = 0;
  };
  struct ItemIterator {
    std::vector<Item>::const_iterator it;
    const std::string& operator*() const { return it->text; }
    ItemIterator& operator++() {
      ++it;
      return *this;
    }
    bool operator!=(const ItemIterator& other) const { return it != other.it; }
    bool operator==(const ItemIterator& other) const { return it == other.it; }
  };

  const Item& At(std::size_t index) const;
  Item& AtMut(std::size_t index);
  int Compare(std::string_view a, std::string_view b) const;

  std::vector<Item> items_;
  bool sorted_ = false;
  TDuplicates duplicates_ = TDuplicates::Ignore;
  bool caseSensitive_ = false;
};

}  // namespace quenlar
