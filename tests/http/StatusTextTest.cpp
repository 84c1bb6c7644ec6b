#include <gtest/gtest.h>

#include <string>

#include "http/StatusText.h"

namespace {

TEST(StatusText, TheTwentyFourStatusesAndNothingElse) {
  int known = 0;
  for (int status = -1; status <= 999; ++status) {
    const std::string text = URLALL::MG_ErrorCode(status);
    if (text.empty()) continue;
    ++known;
    EXPECT_EQ(text.substr(0, 4), std::to_string(status) + " ");
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(text.back(), ' ');
  }
  EXPECT_EQ(known, 24);
  EXPECT_EQ(URLALL::MG_ErrorCode(404), "404 Not Found");
  EXPECT_EQ(URLALL::MG_ErrorCode(407), "407 Proxy Authentication Required");
  EXPECT_EQ(URLALL::MG_ErrorCode(416), "416 Requested Range Not Satisfiable");
  EXPECT_EQ(URLALL::MG_ErrorCode(505), "505 HTTP Version Not Supported");
  for (const int other : {200, 302, 418, 499, 506, 0})
    EXPECT_EQ(URLALL::MG_ErrorCode(other), "") << other;
}

}  // namespace
