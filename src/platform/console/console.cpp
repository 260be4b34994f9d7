/*
 * Writes lines to standard output, coloured with an ANSI sequence chosen from a console text
 * attribute when the output is a terminal, and plain otherwise.
 */
#include "platform/console/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace quenlar {

namespace {

bool WriteAll(std::string_view data) {
  while (!data.empty()) {
    // write may take only part of the data: the loop resumes after the written bytes and retries
    // on EINTR. Any other error, such as EPIPE once SIGPIPE is ignored, returns false.
    ssize_t written = write(STDOUT_FILENO, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

void IgnoreBrokenPipe() {
  std::signal(SIGPIPE, SIG_IGN);
}

bool ConsoleAvailable() {
  return fcntl(STDOUT_FILENO, F_GETFL) != -1;
}

std::string_view AnsiColorFor(int attribute) {
  // Only the low four bits choose the sequence, so 0x1C gives the same one as 12.
  switch (attribute & 0x0F) {
    case 9:
      return "\x1b[94m";
    case 10:
      return "\x1b[92m";
    case 11:
      return "\x1b[96m";
    case 12:
      return "\x1b[91m";
    case 13:
      return "\x1b[95m";
    case 14:
      return "\x1b[93m";
    case 15:
      return "\x1b[97m";
    default:
      return "";
  }
}

bool WriteColoredLine(std::string_view text, int attribute) {
  // Without a terminal the line is written plain and true is returned even if that write fails, so
  // the caller never writes the line twice.
  if (!isatty(STDOUT_FILENO)) {
    WritePlainLine(text);
    return true;
  }
  std::string line;
  line.reserve(text.size() + 16);
  line.append(AnsiColorFor(attribute));
  line.append(text);
  line.append("\x1b[0m\n");
  return WriteAll(line);
}

void WritePlainLine(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  WriteAll(line);
}

}  // namespace quenlar
