/*
 * Log hands out a callback that captures this recorder and appends each call as a TLoggedLine, and
 * Lines returns a copy of the lines so far. The mutex lets callbacks run on other threads, and the
 * recorder must outlive every callback it handed out.
 */
#pragma once
// Collects what a component logs, for comparing with the expected lines.
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "logging/log_event.h"

namespace quenlar {

struct TLoggedLine {
  std::string msg;
  int level = 0;
  std::string procName;
  std::string computerName = {};
  // The defaulted equality compares all four fields, so an expected line must match the level,
  // both names and the text.
  bool operator==(const TLoggedLine&) const = default;
};

// Lets test assertions print lines readably when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const TLoggedLine& line) {
  return out << line.level << " | " << line.procName << " | " << line.computerName << " | "
             << line.msg;
}

class TLogRecorder {
 public:
  TLogEvent Log() {
    return [this](const std::string& msg, int level, const std::string& procName,
                  const std::string& computerName) {
      std::lock_guard<std::mutex> guard(mutex_);
      lines_.push_back(TLoggedLine{msg, level, procName, computerName});
    };
  }
  std::vector<TLoggedLine> Lines() {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<TLoggedLine> lines_;
};

}  // namespace quenlar
