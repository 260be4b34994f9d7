#pragma once
// The computer-name filter applied to every due list before a pass: either only the listed
// names are scanned (include) or the listed names are never scanned (exclude). Names match
// as the lists compare them (without regard to case by default), one occurrence per entry.
#include "util/string_list.h"

namespace quenlar {

// Removes from `target` one occurrence of every entry of `source`; a name listed twice in
// `target` and once in `source` survives once.
void RemoveListed(const TStringList& source, TStringList& target);
// Keeps in `target` only entries found in `source`, each entry of `source` matching one
// occurrence. An empty `target` stays as it is; an empty `source` clears `target`.
void KeepListed(const TStringList& source, TStringList& target);

// Nothing unless `enabled`; with `exclude` removes the listed `names` from `list`, otherwise
// keeps only them.
void ApplyNameFilter(bool enabled, bool exclude, const TStringList& names, TStringList& list);

}  // namespace quenlar
