#pragma once
// The log call every component reports through: the message, its severity (syslog numbering,
// 3 error … 7 debug, plus 255, a console-only spacer), the reporting procedure
// ("Class.Method") and the computer it concerns.
#include <functional>
#include <string>

namespace quenlar {

using TLogEvent = std::function<void(const std::string& Msg, int Level, const std::string& ProcName,
                                     const std::string& ComputerName)>;

namespace log_level {
constexpr int kError = 3;
constexpr int kWarning = 4;
constexpr int kNotice = 5;
constexpr int kInfo = 6;
constexpr int kDebug = 7;
constexpr int kSpacer = 255;
}  // namespace log_level

}  // namespace quenlar
