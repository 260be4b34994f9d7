/*
 * Implements the computer-name filter. ApplyNameFilter chooses removal or retention. Both work on
 * a copy of the target, assigned back at the end, and match names through the list's IndexOf, one
 * occurrence per source entry.
 */
#include "discovery/name_filter.h"

namespace quenlar {

void RemoveListed(const TStringList& source, TStringList& target) {
  if (source.Empty() || target.Empty()) return;
  TStringList remaining;
  remaining.Assign(target);
  for (std::size_t i = source.Count(); i > 0 && !remaining.Empty(); --i) {
    long found = remaining.IndexOf(source[i - 1]);
    if (found >= 0) remaining.Delete(static_cast<std::size_t>(found));
  }
  target.Assign(remaining);
}

void KeepListed(const TStringList& source, TStringList& target) {
  if (target.Empty()) return;
  if (source.Empty()) {
    target.Clear();
    return;
  }
  TStringList unmatched;
  unmatched.Assign(source);
  TStringList kept;
  kept.Assign(target);
  // Walking backwards keeps the indices not yet visited valid after a Delete. Each match consumes
  // its source entry, so source ["A"] with target ["A","A"] keeps one "A".
  for (std::size_t i = kept.Count(); i > 0; --i) {
    long found = unmatched.IndexOf(kept[i - 1]);
    if (found >= 0) {
      unmatched.Delete(static_cast<std::size_t>(found));
    } else {
      kept.Delete(i - 1);
    }
  }
  target.Assign(kept);
}

void ApplyNameFilter(bool enabled, bool exclude, const TStringList& names, TStringList& list) {
  if (!enabled) return;
  if (exclude) {
    RemoveListed(names, list);
  } else {
    KeepListed(names, list);
  }
}

}  // namespace quenlar
