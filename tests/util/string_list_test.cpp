/*
 * Checks TStringList, a list of strings each paired with an int64 object value. When sorted, the
 * list keeps case-insensitive order by default, or byte order after SetCaseSensitive(true), and
 * applies the TDuplicates rule to equal entries. Find reports the insertion position on a miss.
 * When unsorted, Add appends and ignores the rule. Sorted lists refuse positional edits, and bad
 * indices raise EStringListError with the index in the message.
 */
#include "util/string_list.h"

#include <gtest/gtest.h>

namespace quenlar {
namespace {

using Texts = std::vector<std::string>;

// By default the list is unsorted and the duplicates rule is Ignore.
TStringList Make(const Texts& texts, bool sorted = false,
                 TDuplicates duplicates = TDuplicates::Ignore) {
  TStringList list(sorted, duplicates);
  for (const std::string& text : texts) list.Add(text);
  return list;
}

TEST(StringListTest, UnsortedKeepsOrderAndDuplicates) {
  // On an unsorted list every duplicates rule lets equal entries in.
  for (TDuplicates rule : {TDuplicates::Accept, TDuplicates::Ignore, TDuplicates::Error}) {
    TStringList list(false, rule);
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("a"), 1);
    EXPECT_EQ(list.Add("B"), 2);
    EXPECT_EQ(list.Add("b"), 3);
    EXPECT_EQ(list.ToVector(), (Texts{"b", "a", "B", "b"}));
  }
}

TEST(StringListTest, SortedAddFollowsTheDuplicatesRule) {
  TStringList ignore = Make({"pear", "Apple", "fig"}, true, TDuplicates::Ignore);
  EXPECT_EQ(ignore.ToVector(), (Texts{"Apple", "fig", "pear"}));
  // The comparison ignores case, so "APPLE" equals "Apple". Under Ignore the Add returns -1 and
  // the list stays unchanged.
  EXPECT_EQ(ignore.Add("APPLE"), -1);
  EXPECT_EQ(ignore.Add("banana"), 1);
  EXPECT_EQ(ignore.ToVector(), (Texts{"Apple", "banana", "fig", "pear"}));

  TStringList error = Make({"b", "a"}, true, TDuplicates::Error);
  try {
    error.Add("A");
    FAIL() << "duplicate accepted";
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "String list does not allow duplicates");
  }
  // A refused Add leaves the count unchanged.
  EXPECT_EQ(error.Count(), 2u);

  TStringList accept = Make({"b", "a"}, true, TDuplicates::Accept);
  // Under Accept, a new equal entry goes after the existing one, here at index 1, and carries
  // object 7.
  EXPECT_EQ(accept.Add("A", 7), 1);  // after the equal entry already there
  EXPECT_EQ(accept.Add("c"), 3);
  EXPECT_EQ(accept.ToVector(), (Texts{"a", "A", "b", "c"}));
  EXPECT_EQ(accept.Objects(1), 7);
}

TEST(StringListTest, CaseSensitiveOrderAndLookup) {
  TStringList list(true, TDuplicates::Ignore);
  list.SetCaseSensitive(true);
  for (const char* text : {"b", "B", "a", "A", "b"}) list.Add(text);
  // Byte order puts uppercase before lowercase, and the second "b" is dropped as a duplicate.
  EXPECT_EQ(list.ToVector(), (Texts{"A", "B", "a", "b"}));
  EXPECT_EQ(list.IndexOf("a"), 2);
  EXPECT_EQ(list.IndexOf("B"), 1);
  EXPECT_EQ(list.IndexOf("c"), -1);
  // Turning case sensitivity off re-sorts the entries.
  list.SetCaseSensitive(false);
  // The re-sort is stable, so "A" stays before "a" and "B" before "b", as in the previous order.
  EXPECT_EQ(list.ToVector(), (Texts{"A", "a", "B", "b"}));
  EXPECT_EQ(list.IndexOf("b"), 2);

  TStringList unsorted = Make({"x", "Y", "y"});
  unsorted.SetCaseSensitive(true);
  // An unsorted lookup honours the case flag and returns the first match.
  EXPECT_EQ(unsorted.IndexOf("y"), 2);
  EXPECT_EQ(unsorted.IndexOf("X"), -1);
  unsorted.SetCaseSensitive(false);
  EXPECT_EQ(unsorted.IndexOf("y"), 1);
  EXPECT_EQ(unsorted.ToVector(), (Texts{"x", "Y", "y"}));  // an unsorted list is not re-sorted
}

TEST(StringListTest, IndexOfAndFind) {
  TStringList sorted = Make({"delta", "alpha", "charlie", "echo", "bravo"}, true);
  struct Case {
    const char* text;
    bool found;
    std::size_t index;
  };
  // On a miss the index is the insertion position: "aaa" and "" at 0, "b" before "bravo" at 1,
  // "zulu" at the end at 5.
  const Case cases[] = {
      {"alpha", true, 0}, {"BRAVO", true, 1}, {"echo", true, 4},  {"aaa", false, 0},
      {"b", false, 1},    {"zulu", false, 5}, {"delta", true, 3}, {"", false, 0},
  };
  for (const Case& c : cases) {
    std::size_t index = 99;
    EXPECT_EQ(sorted.Find(c.text, index), c.found) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
    EXPECT_EQ(sorted.IndexOf(c.text), c.found ? static_cast<long>(c.index) : -1) << c.text;
  }
  TStringList unsorted = Make({"delta", "alpha", "Alpha"});
  EXPECT_EQ(unsorted.IndexOf("ALPHA"), 1);
  EXPECT_EQ(unsorted.IndexOf("zulu"), -1);

  TStringList empty(true, TDuplicates::Ignore);
  std::size_t index = 99;
  EXPECT_FALSE(empty.Find("x", index));
  // An empty list reports a miss with insertion index 0.
  EXPECT_EQ(index, 0u);
}

TEST(StringListTest, FindReturnsTheFirstOfEqualEntries) {
  TStringList list = Make({"b", "a", "B", "b", "c"}, true, TDuplicates::Accept);
  // Each Accept insert lands after the equal entries already there, giving the order b, B, b.
  // IndexOf returns the first of them.
  EXPECT_EQ(list.ToVector(), (Texts{"a", "b", "B", "b", "c"}));
  EXPECT_EQ(list.IndexOf("B"), 1);
}

TEST(StringListTest, SortingIsStable) {
  TStringList list = Make({"b1", "B", "a", "b", "A", "b"});
  // SetSorted keeps the existing duplicates even under Ignore, and sorts stably: "a" stays before
  // "A" and "B" before "b", as in the input.
  list.SetSorted(true);
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(list.ToVector(), (Texts{"a", "A", "B", "b", "b", "b1"}));
}

TEST(StringListTest, SortedListRefusesPositionalChanges) {
  TStringList list = Make({"a", "b"}, true);
  for (auto action :
       {+[](TStringList& l) { l.SetString(0, "z"); }, +[](TStringList& l) { l.Insert(0, "z"); }}) {
    try {
      action(list);
      FAIL() << "sorted list changed by position";
    } catch (const EStringListError& e) {
      EXPECT_STREQ(e.what(), "Operation not allowed on sorted list");
    }
  }
  EXPECT_EQ(list.ToVector(), (Texts{"a", "b"}));
  list.SetSorted(false);
  list.Insert(0, "z", 5);
  list.SetString(1, "y");
  EXPECT_EQ(list.ToVector(), (Texts{"z", "y", "b"}));
  EXPECT_EQ(list.Objects(0), 5);
}

TEST(StringListTest, IndexOutOfBoundsRaises) {
  TStringList list = Make({"a", "b"});
  auto expectError = [](auto action, const char* message) {
    try {
      action();
      FAIL() << message;
    } catch (const EStringListError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  };
  expectError([&] { (void)list[2]; }, "List index out of bounds (2)");
  expectError([&] { (void)list.Strings(5); }, "List index out of bounds (5)");
  expectError([&] { (void)list.Objects(2); }, "List index out of bounds (2)");
  expectError([&] { list.SetObject(3, 1); }, "List index out of bounds (3)");
  expectError([&] { list.SetString(2, "x"); }, "List index out of bounds (2)");
  expectError([&] { list.Delete(2); }, "List index out of bounds (2)");
  expectError([&] { list.Insert(3, "x"); }, "List index out of bounds (3)");
  // Insert accepts an index equal to Count, which appends.
  list.Insert(2, "c");  // inserting at the end is allowed
  EXPECT_EQ(list.ToVector(), (Texts{"a", "b", "c"}));
}

TEST(StringListTest, ObjectsTravelWithTheirEntries) {
  TStringList list(true, TDuplicates::Ignore);
  list.Add("10.0.0.3", 3);
  list.Add("10.0.0.1", 1);
  list.Add("10.0.0.2", 2);
  for (std::size_t i = 0; i < list.Count(); ++i) {
    // Sorting moved the objects with their strings, so the objects read 1, 2, 3 in order.
    EXPECT_EQ(list.Objects(i), static_cast<std::int64_t>(i + 1)) << list[i];
  }
  list.SetObject(0, -7);
  EXPECT_EQ(list.Objects(0), -7);
  list.Delete(0);
  EXPECT_EQ(list.Objects(0), 2);
  EXPECT_EQ(list[0], "10.0.0.2");
}

TEST(StringListTest, AssignAndAddStrings) {
  TStringList source = Make({"b", "a"}, true, TDuplicates::Error);
  source.SetCaseSensitive(true);
  TStringList copy;
  // Assign copies the sorted, case-sensitive and duplicates settings along with the entries.
  copy.Assign(source);
  EXPECT_TRUE(copy.Sorted());
  EXPECT_TRUE(copy.CaseSensitive());
  EXPECT_EQ(copy.Duplicates(), TDuplicates::Error);
  EXPECT_EQ(copy.ToVector(), (Texts{"a", "b"}));

  TStringList target = Make({"c", "a"}, true, TDuplicates::Ignore);
  // The added entries follow the target's own rules: "a" is ignored as a duplicate and "b" is
  // placed in order.
  target.AddStrings(source);
  EXPECT_EQ(target.ToVector(), (Texts{"a", "b", "c"}));
  // Adding a sorted Ignore list to itself adds nothing, while an unsorted list doubles exactly
  // once.
  target.AddStrings(target);
  EXPECT_EQ(target.Count(), 3u);

  TStringList unsorted = Make({"x"});
  unsorted.AddStrings(unsorted);
  EXPECT_EQ(unsorted.ToVector(), (Texts{"x", "x"}));
}

TEST(StringListTest, TextRoundTrip) {
  TStringList list = Make({"one", "", "three"});
  // Text ends every entry with CRLF, the last one included.
  EXPECT_EQ(list.Text(), "one\r\n\r\nthree\r\n");
  TStringList back;
  back.SetText(list.Text());
  EXPECT_EQ(back.ToVector(), list.ToVector());
  // SetText replaces the content and accepts LF, CR and CRLF.
  back.SetText("a\nb\rc\r\n");
  EXPECT_EQ(back.ToVector(), (Texts{"a", "b", "c"}));
  back.SetText("");
  EXPECT_TRUE(back.Empty());
  EXPECT_EQ(back.Text(), "");

  TStringList sorted(true, TDuplicates::Ignore);
  // SetText adds through the sorted list's rules, so "C" is dropped as a duplicate of "c".
  sorted.SetText("c\r\na\r\nC\r\nb");
  EXPECT_EQ(sorted.ToVector(), (Texts{"a", "b", "c"}));
}

TEST(StringListTest, NameValuePairs) {
  TStringList list = Make({"Server=alpha", "novalue", "Port=6501", "Empty=", "Path=a=b"});
  // Names match without regard to case, and the value is everything after the first '='.
  EXPECT_EQ(list.Values("server"), "alpha");
  EXPECT_EQ(list.Values("PORT"), "6501");
  EXPECT_EQ(list.Values("Empty"), "");
  EXPECT_EQ(list.Values("Path"), "a=b");
  EXPECT_EQ(list.Values("novalue"), "");
  EXPECT_EQ(list.Values("Missing"), "");
  EXPECT_EQ(list.IndexOfName("path"), 4);
  EXPECT_EQ(list.IndexOfName("novalue"), -1);
  // The name must match in full, and an entry without '=' has no name.
  EXPECT_EQ(list.IndexOfName("Serv"), -1);
}

TEST(StringListTest, RangeForVisitsEveryEntry) {
  TStringList list = Make({"x", "y", "z"});
  std::string joined;
  for (const std::string& text : list) joined += text;
  EXPECT_EQ(joined, "xyz");
  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(list.begin() == list.end());
}

}  // namespace
}  // namespace quenlar
