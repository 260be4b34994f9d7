#pragma once
// The root of every error the system raises. An error is reported as its class name,
// " : " and its message, which is how logs and message boxes show it.
#include <stdexcept>
#include <string>

namespace quenlar {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }
  const std::string& Message() const noexcept { return message_; }
  // Callers add context in front of a message and raise the same error again.
  void SetMessage(std::string message) { message_ = std::move(message); }
  std::string Describe() const { return std::string(ClassName()) + " : " + message_; }

 private:
  std::string message_;
};

// "ClassName : message" for any exception; standard ones report as "Exception".
std::string DescribeException(const std::exception& error);

}  // namespace quenlar

// Declares an exception class that reports its own name.
#define QUENLAR_DECLARE_EXCEPTION(Name, Base)                         \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  }

namespace quenlar {
QUENLAR_DECLARE_EXCEPTION(EConvertError, Exception);
QUENLAR_DECLARE_EXCEPTION(EInOutError, Exception);
}  // namespace quenlar
