// The computer-name filter: which names of a due list survive in each mode.
#include "discovery/name_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlar {
namespace {

using TNames = std::vector<std::string>;

TStringList ListOf(const TNames& texts) {
  TStringList list;
  for (const std::string& text : texts) list.Add(text);
  return list;
}

struct TListCase {
  TNames source;
  TNames target;
  TNames result;
};

TEST(NameFilterLists, RemoveListedTakesOneOccurrencePerEntry) {
  const TListCase cases[] = {
      {{"PC2"}, {"PC1", "PC2", "PC3"}, {"PC1", "PC3"}},
      {{"pc2", "Pc3"}, {"PC1", "PC2", "PC3"}, {"PC1"}},  // letter case ignored
      {{"PC2"}, {"PC2", "PC1", "PC2"}, {"PC1", "PC2"}},  // listed twice, removed once
      {{"PC2", "PC2"}, {"PC2", "PC1", "PC2"}, {"PC1"}},
      {{"PC9"}, {"PC1", "PC2"}, {"PC1", "PC2"}},
      {{}, {"PC1", "PC2"}, {"PC1", "PC2"}},
      {{"PC1"}, {}, {}},
      {{"PC1", "PC2", "PC3"}, {"PC3", "PC1"}, {}},
  };
  for (const TListCase& c : cases) {
    TStringList target = ListOf(c.target);
    RemoveListed(ListOf(c.source), target);
    EXPECT_EQ(target.ToVector(), c.result)
        << testing::PrintToString(c.source) << " from " << testing::PrintToString(c.target);
  }
}

TEST(NameFilterLists, KeepListedKeepsOnlyListedNames) {
  const TListCase cases[] = {
      {{"PC2"}, {"PC1", "PC2", "PC3"}, {"PC2"}},
      {{"pc3", "PC1"}, {"PC1", "PC2", "PC3"}, {"PC1", "PC3"}},  // target order kept
      {{"PC2"}, {"PC2", "PC1", "PC2"}, {"PC2"}},                // one occurrence per entry
      {{"PC2", "PC2"}, {"PC2", "PC1", "PC2"}, {"PC2", "PC2"}},
      {{"PC9"}, {"PC1", "PC2"}, {}},
      {{}, {"PC1", "PC2"}, {}},  // an empty name list keeps nothing
      {{"PC1"}, {}, {}},
  };
  for (const TListCase& c : cases) {
    TStringList target = ListOf(c.target);
    KeepListed(ListOf(c.source), target);
    EXPECT_EQ(target.ToVector(), c.result)
        << testing::PrintToString(c.source) << " in " << testing::PrintToString(c.target);
  }
}

TEST(NameFilterLists, KeepListedKeepsTheLaterOccurrenceItMatches) {
  // The walk runs from the last entry, so the later of two equal names is the one kept.
  TStringList target = ListOf({"pc2", "PC1", "PC2"});
  KeepListed(ListOf({"PC2"}), target);
  EXPECT_EQ(target.ToVector(), TNames{"PC2"});
}

struct TFilterCase {
  bool enabled;
  bool exclude;
  TNames result;
};

TEST(NameFilterApply, FollowsTheModeOfTheSettings) {
  const TNames names = {"pc1", "PC3"};
  const TNames due = {"PC1", "PC2", "PC3", "PC4"};
  const TFilterCase cases[] = {
      {false, false, due},
      {false, true, due},
      {true, true, {"PC2", "PC4"}},
      {true, false, {"PC1", "PC3"}},
  };
  for (const TFilterCase& c : cases) {
    TStringList list = ListOf(due);
    ApplyNameFilter(c.enabled, c.exclude, ListOf(names), list);
    EXPECT_EQ(list.ToVector(), c.result) << c.enabled << c.exclude;
  }
}

}  // namespace
}  // namespace quenlar
