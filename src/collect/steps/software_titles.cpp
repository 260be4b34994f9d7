#include "collect/steps/software_titles.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "util/string_utils.h"

namespace quenlar {

void AddFoundTitles(const TStringList& found, TStringList& titles) {
  std::vector<std::string> ordered = found.ToVector();
  const bool caseSensitive = titles.CaseSensitive();
  // The list's own comparison, so that titles it takes as equal keep the order they were found.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [caseSensitive](std::string_view a, std::string_view b) {
                     return caseSensitive ? a < b : CompareText(a, b) < 0;
                   });
  for (std::string& title : ordered) titles.Add(std::move(title));
}

void AddExtraTitle(const std::string& ExtraTitle, TStringList& titles) {
  if (!Trim(ExtraTitle).empty()) titles.Add(ExtraTitle);
}

std::string SoftwareListText(const TStringList& titles) {
  return titles.Text();
}

}  // namespace quenlar
