#pragma once
// The console of a command-line program: lines in the Windows console text attributes
// (bright red 12, bright yellow 14, bright green 10, bright cyan 11, bright blue 9,
// bright white 15), shown as the nearest ANSI colours when standard output is a terminal and
// as plain lines otherwise.
#include <string_view>

namespace quenlar {

namespace console_color {
constexpr int kBrightBlue = 9;
constexpr int kBrightGreen = 10;
constexpr int kBrightCyan = 11;
constexpr int kBrightRed = 12;
constexpr int kBrightYellow = 14;
constexpr int kBrightWhite = 15;
}  // namespace console_color

// A console or pipe that has gone away must never stop a program: SIGPIPE is ignored, so a
// write to a closed pipe fails with EPIPE and the line is dropped. Every program calls this first.
void IgnoreBrokenPipe();
// True when standard output can take lines (the stand-in of attaching to a console).
bool ConsoleAvailable();
// The ANSI sequence for a console text attribute ("" for attributes without one).
std::string_view AnsiColorFor(int attribute);
// Writes text and a line end in the attribute's colour; returns false when the coloured write
// failed, in which case the caller writes the line once more without colour.
bool WriteColoredLine(std::string_view text, int attribute);
void WritePlainLine(std::string_view text);

}  // namespace quenlar
