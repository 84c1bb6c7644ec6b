#pragma once

#include <stdexcept>
#include <string>

namespace pf {

// Base of every run-time error the system's code may raise or catch at the end of a method.
class RuntimeException : public std::runtime_error {
 public:
  explicit RuntimeException(const std::string& message = "RuntimeException", int errorNumber = 0)
      : std::runtime_error(message), errorNumber_(errorNumber) {}

  int ErrorNumber() const { return errorNumber_; }
  std::string Message() const { return what(); }

 private:
  int errorNumber_;
};

// Raised when a nil reference is used.
class NilObjectException : public RuntimeException {
 public:
  explicit NilObjectException(const std::string& message = "NilObjectException")
      : RuntimeException(message) {}
};

// Raised for an index outside an array, a list or a dictionary.
class OutOfBoundsException : public RuntimeException {
 public:
  explicit OutOfBoundsException(const std::string& message = "OutOfBoundsException")
      : RuntimeException(message) {}
};

// Raised when a dictionary is asked for a key it does not hold.
class KeyNotFoundException : public RuntimeException {
 public:
  explicit KeyNotFoundException(const std::string& message = "KeyNotFoundException")
      : RuntimeException(message) {}
};

// Raised when a value cannot be read as the type asked for.
class TypeMismatchException : public RuntimeException {
 public:
  explicit TypeMismatchException(const std::string& message = "TypeMismatchException")
      : RuntimeException(message) {}
};

// Raised when an operation is not allowed in the object's current state.
class UnsupportedOperationException : public RuntimeException {
 public:
  explicit UnsupportedOperationException(
      const std::string& message = "UnsupportedOperationException")
      : RuntimeException(message) {}
};

// Raised by Thread::Start on a thread that is already running.
class ThreadAlreadyRunningException : public RuntimeException {
 public:
  explicit ThreadAlreadyRunningException(
      const std::string& message = "ThreadAlreadyRunningException")
      : RuntimeException(message) {}
};

}  // namespace pf
