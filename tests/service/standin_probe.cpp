// A stand-in for the probe in the daemon's tests: it takes the probe's mutex as the probe does,
// appends one line with its arguments to the file QUENLAR_STANDIN_RECORD, and holds the mutex
// for QUENLAR_STANDIN_SLEEP_MS milliseconds (forever when negative).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "config/program_contract.h"
#include "platform/mutex/named_mutex.h"
#include "platform/system/process_context.h"

int main(int argc, char** argv) {
  using namespace quenlar;
  StartProcessContext();
  TNamedMutex mutex(kProbeMutexName);
  if (mutex.CreateOwned() != TNamedMutex::TCreateResult::Created) return 0;
  if (const char* record = std::getenv("QUENLAR_STANDIN_RECORD")) {
    std::ofstream out(record, std::ios::app);
    out << getpid();
    for (int i = 1; i < argc; ++i) out << " " << argv[i];
    out << "\n";
  }
  const char* sleep = std::getenv("QUENLAR_STANDIN_SLEEP_MS");
  long ms = sleep != nullptr ? std::strtol(sleep, nullptr, 10) : 0;
  if (ms < 0) {
    for (;;) pause();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return 0;
}
