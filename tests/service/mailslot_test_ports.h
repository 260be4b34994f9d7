#pragma once
// Mailslot ports for one test. ctest runs the cases of a program side by side, so each test
// takes its own slot: the port offset 20000 + 2 * slot keeps its two name server ports apart
// from the product's and from every other test's. The broadcast address is the loopback's, so
// nothing leaves 127.0.0.0/8.
#include <string>
#include <utility>
#include <vector>

#include "platform/mailslot/mailslot_server.h"
#include "platform/network/ipv4_address.h"
#include "scoped_context.h"

namespace quenlar {

class TMailslotTestPorts {
 public:
  explicit TMailslotTestPorts(int slot)
      : offset_(20000 + 2 * slot), settings_([this](TProcessSettings& settings) {
          settings.mailslotPortOffset = offset_;
          settings.mailslotBroadcast = kLoopbackBroadcast;
          settings.mailslotSettingError.clear();
        }) {}

  int Offset() const { return offset_; }
  // The same ports for a program the test starts.
  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{kMailslotPortOffsetVariable, std::to_string(offset_)},
            {kMailslotBroadcastVariable, FormatIPv4(kLoopbackBroadcast)},
            {kNameLookupVariable, "lab"}};
  }

 private:
  int offset_;
  TScopedSettings settings_;
};

// Everything a mailslot holds now, or arrives within `milliseconds` of the last datagram.
inline std::vector<std::string> ReadAll(TMailslotServer& server, int milliseconds = 0) {
  std::vector<std::string> messages;
  std::string buffer(kLargestMailslotMessage, '\0');
  while (server.WaitForMessage(milliseconds)) {
    messages.emplace_back(buffer.data(), server.Read(buffer.data(), buffer.size()));
  }
  return messages;
}

}  // namespace quenlar
