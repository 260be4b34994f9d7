/*
 * Builds the probe banner as a top border, centred text rows and a bottom border, each kWidth
 * columns wide.
 */
#include "probe/probe_banner.h"

namespace quenlar {

namespace {

constexpr int kWidth = 79;
constexpr int kInner = kWidth - 2;

// The box pieces are multi-byte UTF-8, so Repeat appends whole pieces instead of counting bytes.
std::string Repeat(const char* piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

std::string Row(const std::string& text) {
  int text_width = static_cast<int>(text.size());  // the texts are ASCII
  // Odd leftover space goes to the right: a 20-character text in 77 columns gets 28 spaces on the
  // left and 29 on the right.
  int left = (kInner - text_width) / 2;
  int right = kInner - text_width - left;
  return "\u2502" + std::string(static_cast<std::size_t>(left), ' ') + text +
         std::string(static_cast<std::size_t>(right), ' ') + "\u2502";
}

}  // namespace

std::vector<std::string> ProbeBannerLines() {
  return {
      "\u250C" + Repeat("\u2500", kInner) + "\u2510",
      Row(""),
      Row(""),
      Row("Quenlar Skarvo.exe"),
      Row(""),
      Row(""),
      Row("Copyright (c) Zorvak Software. All rights reserved."),
      Row(""),
      "\u2514" + Repeat("\u2500", kInner) + "\u2518",
  };
}

}  // namespace quenlar
