#pragma once
// The application event log of this platform: messages to the system log socket in the
// traditional syslog form, under the service's name, as syslog(3) writes them. The socket path
// can be another one (tests read their own); a log that is not there drops the message.
#include <string>

namespace quenlar {

namespace syslog_priority {
inline constexpr int kError = 3;
inline constexpr int kWarning = 4;
inline constexpr int kInfo = 6;
}  // namespace syslog_priority

class TSyslogSender {
 public:
  TSyslogSender(std::string identity, std::string socketPath);
  ~TSyslogSender();
  TSyslogSender(const TSyslogSender&) = delete;
  TSyslogSender& operator=(const TSyslogSender&) = delete;

  // Facility daemon. Never raises; a message that cannot be delivered is dropped.
  void Send(int priority, const std::string& message);

 private:
  std::string identity_;
  std::string socketPath_;
  int fd_ = -1;
};

}  // namespace quenlar
