/*
 * Splits a text into numbered lines and classifies each one, returning views into the caller's
 * text, which must therefore outlive the result. SplitIniLines walks the text one line at a time:
 * LineEnd finds where the line stops under the chosen line-end rule, TrimBlanks strips blanks, and
 * Classify sets kind, name and value from the first and last characters and the first '='.
 */
#include "util/ini_lines.h"

namespace quenlar {

namespace {

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

void Classify(TIniLine& line) {
  std::string_view text = line.text;
  if (text.empty()) {
    line.kind = TIniLineKind::Blank;
  } else if (text.front() == ';' || text.front() == '#') {
    line.kind = TIniLineKind::Comment;
  } else if (text.front() == '[') {
    // A '[' line is a section only when its trimmed text also ends in ']', so a lone "[" counts as
    // unclosed and never reaches the substr below; "[a] x" is unclosed too.
    if (text.back() != ']') {
      line.kind = TIniLineKind::UnclosedSection;
    } else {
      line.kind = TIniLineKind::Section;
      line.name = TrimBlanks(text.substr(1, text.size() - 2));
    }
  } else if (std::size_t equals = text.find('='); equals != std::string_view::npos) {
    line.kind = TIniLineKind::Entry;
    line.name = TrimBlanks(text.substr(0, equals));
    line.value = TrimBlanks(text.substr(equals + 1));
  } else {
    line.kind = TIniLineKind::NoEquals;
  }
}

// The end of the line starting the text, and where the next line starts.
std::pair<std::size_t, std::size_t> LineEnd(std::string_view text, TIniLineEnds ends) {
  if (ends == TIniLineEnds::LfOnly) {
    std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) lf = text.size();
    // Only the CR right before the LF is dropped: "a\r\r\n" gives raw "a\r".
    std::size_t end = (lf > 0 && text[lf - 1] == '\r') ? lf - 1 : lf;
    return {end, lf == text.size() ? lf : lf + 1};
  }
  std::size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) return {text.size(), text.size()};
  std::size_t next = end + 1;
  // CR LF is one line end: "a\r\n\nb" gives "a", an empty line and "b".
  if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  return {end, next};
}

}  // namespace

std::vector<TIniLine> SplitIniLines(std::string_view text, TIniLineEnds ends) {
  std::vector<TIniLine> lines;
  int number = 0;
  while (!text.empty()) {
    auto [end, next] = LineEnd(text, ends);
    TIniLine line;
    line.number = ++number;
    line.raw = text.substr(0, end);
    line.text = TrimBlanks(line.raw);
    Classify(line);
    lines.push_back(line);
    text.remove_prefix(next);
  }
  return lines;
}

}  // namespace quenlar
