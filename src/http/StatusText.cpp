/*
 * Builds the text for an HTTP error status by looking up its reason phrase in one of two tables,
 * indexed by the distance from 400 or 500.
 */
#include "http/StatusText.h"

namespace URLALL {

std::string MG_ErrorCode(int32_t status) {
  // The position stands for the code: entry 0 is 400 and entry 17 is 417, so an entry added or
  // removed in the middle would shift the phrases after it.
  static const char* const k4xx[] = {"Bad Request",
                                     "Unauthorized",
                                     "Payment Required",
                                     "Forbidden",
                                     "Not Found",
                                     "Method Not Allowed",
                                     "Not Acceptable",
                                     "Proxy Authentication Required",
                                     "Request Timeout",
                                     "Conflict",
                                     "Gone",
                                     "Length Required",
                                     "Precondition Failed",
                                     "Request Entity Too Large",
                                     "Request-URI Too Long",
                                     "Unsupported Media Type",
                                     "Requested Range Not Satisfiable",
                                     "Expectation Failed"};
  static const char* const k5xx[] = {"Internal Server Error", "Not Implemented",
                                     "Bad Gateway",           "Service Unavailable",
                                     "Gateway Timeout",       "HTTP Version Not Supported"};
  // The bounds must match the table's length, as they alone keep the index inside it. 404 gives
  // index 4, so "404 Not Found".
  if (status >= 400 && status <= 417) return std::to_string(status) + " " + k4xx[status - 400];
  if (status >= 500 && status <= 505) return std::to_string(status) + " " + k5xx[status - 500];
  return "";
}

}  // namespace URLALL
