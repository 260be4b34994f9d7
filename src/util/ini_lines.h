#pragma once
// The line grammar shared by the INI dialects: each line of a text is blank, a comment, a
// "[section]" header or a "key=value" entry, numbered from 1. Only the split and the
// classification live here; what is an error, how names compare and what limits apply stay
// with each reader.
#include <string_view>
#include <vector>

namespace quenlar {

enum class TIniLineEnds {
  Any,     // CR LF, LF or a lone CR ends a line
  LfOnly,  // LF ends a line, one CR before it is dropped; any other CR stays in the line
};

enum class TIniLineKind {
  Blank,
  Comment,          // the first character that is not blank is ';' or '#'
  Section,          // "[name]"; `name` may be empty
  UnclosedSection,  // starts with '[' but does not end with ']'
  Entry,            // "key=value" split at the first '='; `name` may be empty
  NoEquals,         // anything else: text without '='
};

struct TIniLine {
  int number = 0;         // from 1
  std::string_view raw;   // as read, without the line end
  std::string_view text;  // raw without surrounding blanks
  TIniLineKind kind = TIniLineKind::Blank;
  std::string_view name;   // Section: between the brackets; Entry: the key; both without blanks
  std::string_view value;  // Entry: after the '=', without surrounding blanks
};

// Blanks are the characters up to and including the space. The views point into `text`. An end
// of line at the very end of the text starts no further line.
std::vector<TIniLine> SplitIniLines(std::string_view text, TIniLineEnds ends);

}  // namespace quenlar
