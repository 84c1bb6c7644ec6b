#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace pf {

// Shows "Error<method>", or "className Error<method>" when a class name is given, through
// MsgBox. `error` is the exception that ended the method (kept for future detail).
void ReportRuntimeError(std::string_view className, std::string_view method,
                        std::exception_ptr error = nullptr);

// Runs a method body; a run-time error that escapes it (any std::exception, which includes
// RuntimeException and NilObjectException) is reported as the system's code does at the end
// of a method, and the method then returns a default value. Anything that is not a
// std::exception (a thread being killed unwinds this way) passes through untouched.
template <class F>
auto CatchAtEnd(std::string_view className, std::string_view method, F&& body)
    -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  try {
    if constexpr (std::is_void_v<R>) {
      body();
    } else {
      return body();
    }
  } catch (const std::exception&) {
    ReportRuntimeError(className, method, std::current_exception());
  }
  if constexpr (!std::is_void_v<R>) return R{};
}

template <class F>
auto CatchAtEnd(std::string_view method, F&& body) -> std::invoke_result_t<F&> {
  return CatchAtEnd(std::string_view{}, method, std::forward<F>(body));
}

}  // namespace pf
