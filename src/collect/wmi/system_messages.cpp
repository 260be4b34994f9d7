#include <iterator>

#include "collect/wmi/wbem_messages.h"

namespace quenlar {

namespace {

struct TSystemMessage {
  std::uint32_t code;
  const char* text;
};

// Windows' own wording for the results a WMI client meets outside WMI's constants: COM
// failures and the Win32 errors of refused or unreachable remote connections.
constexpr TSystemMessage kSystemMessages[] = {
    {0x00000000, "The operation completed successfully."},
    {0x00000001, "Incorrect function."},
    {0x80004001, "Not implemented"},
    {0x80004002, "No such interface supported"},
    {0x80004003, "Invalid pointer"},
    {0x80004004, "Operation aborted"},
    {0x80004005, "Unspecified error"},
    {0x8000FFFF, "Catastrophic failure"},
    {0x80010108, "The object invoked has disconnected from its clients."},
    {0x8001010E, "The application called an interface that was marshalled for a different thread."},
    {0x80040154, "Class not registered"},
    {0x800401E4, "Invalid syntax"},
    {0x800401F0, "CoInitialize has not been called."},
    {0x80070002, "The system cannot find the file specified."},
    {0x80070003, "The system cannot find the path specified."},
    {0x80070005, "Access is denied."},
    {0x80070006, "The handle is invalid."},
    {0x8007000E, "Not enough storage is available to complete this operation."},
    {0x80070035, "The network path was not found."},
    {0x80070043, "The network name cannot be found."},
    {0x80070057, "The parameter is incorrect."},
    {0x800704CF, "The network location cannot be reached."},
    {0x8007052E, "Logon failure: unknown user name or bad password."},
    {0x80070532, "Logon failure: the specified account password has expired."},
    {0x80070533, "Logon failure: account currently disabled."},
    {0x80070569,
     "Logon failure: the user has not been granted the requested logon type at this computer."},
    {0x800706B5, "The interface is unknown."},
    {0x800706BA, "The RPC server is unavailable."},
    {0x800706BE, "The remote procedure call failed."},
    {0x800706BF, "The remote procedure call failed and did not execute."},
    {0x800706D9, "There are no more endpoints available from the endpoint mapper."},
    {0x8007071A, "The remote procedure call was cancelled."},
    {0x80070721, "A security package specific error occurred."},
    {0x80070776, "The object exporter specified was not found."},
};

}  // namespace

const char* SystemMessage(std::uint32_t code) {
  for (const TSystemMessage& entry : kSystemMessages) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}

}  // namespace quenlar
