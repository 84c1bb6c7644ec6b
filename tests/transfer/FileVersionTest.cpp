#include "transfer/FileVersion.h"

#include <gtest/gtest.h>

#include <string>

#include "transfer/ResponseHead.h"

namespace {

using transfer::FileVersion;
using J = FileVersion::Judgement;

transfer::ResponseHead HeadOf(const std::string& status, const std::string& fields) {
  transfer::ResponseHead head;
  const bool sized = fields.find("Content-Length:") != std::string::npos;
  EXPECT_EQ(head.Feed("HTTP/1.1 " + status + "\r\n" + fields +
                      (sized ? "" : "Content-Length: 0\r\n") + "\r\n"),
            transfer::ResponseHead::State::Complete);
  return head;
}

constexpr const char* kMonday = "Mon, 30 Nov 2026 10:00:00 GMT";
constexpr const char* kTuesday = "Tue, 01 Dec 2026 10:00:00 GMT";

// What a first answer names, what If-Range it gives, and how it survives a mark.
TEST(FileVersion, StrongValidatorsOnlyGoIntoIfRange) {
  const std::string date = std::string("Date: ") + kTuesday + "\r\n";
  struct Row {
    const char* name;
    std::string fields;
    std::string ifRange;
    std::string text;
  } rows[] = {
      {"a strong ETag", "ETag: \"v1\"\r\n", "\"v1\"", "\"v1\""},
      {"a weak ETag", "ETag: W/\"v1\"\r\n", "", "W/\"v1\""},
      {"a strong ETag before the Last-Modified",
       "ETag: \"v1\"\r\nLast-Modified: " + std::string(kMonday) + "\r\n" + date, "\"v1\"",
       "\"v1\""},
      {"a weak ETag and a strong Last-Modified",
       "ETag: W/\"v1\"\r\nLast-Modified: " + std::string(kMonday) + "\r\n" + date, kMonday,
       kMonday},
      {"a Last-Modified a day before the Date",
       "Last-Modified: " + std::string(kMonday) + "\r\n" + date, kMonday, kMonday},
      {"a Last-Modified in the second of the Date",
       "Last-Modified: " + std::string(kTuesday) + "\r\n" + date, "", "W/" + std::string(kTuesday)},
      {"a Last-Modified after the Date", "Last-Modified: Tue, 01 Dec 2026 10:00:05 GMT\r\n" + date,
       "", "W/Tue, 01 Dec 2026 10:00:05 GMT"},
      {"a Last-Modified without a Date", "Last-Modified: " + std::string(kMonday) + "\r\n", kMonday,
       kMonday},
      {"an unquoted ETag", "ETag: abc123\r\n", "abc123", "etag:abc123"},
      {"an unquoted ETag beside a Last-Modified",
       "ETag: abc123\r\nLast-Modified: " + std::string(kMonday) + "\r\n" + date, "abc123",
       "etag:abc123"},
      {"an unquoted weak ETag", "ETag: W/abc\r\n", "", "etag:W/abc"},
      {"nothing", date, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const FileVersion v = FileVersion::Of(HeadOf("200 OK", r.fields));
    EXPECT_EQ(v.IfRange(), r.ifRange);
    EXPECT_EQ(v.Text(), r.text);
    EXPECT_EQ(v.Known(), !r.text.empty());
    // Read back from a mark, the same If-Range, and a weak one stays unsent.
    EXPECT_EQ(FileVersion::FromText(v.Text()).IfRange(), r.ifRange);
    EXPECT_EQ(FileVersion::FromText(v.Text()).Text(), r.text);
  }
}

// Marks of one version compare equal whatever strength each answer's Date gave it.
TEST(FileVersion, SameTextIgnoresHowStrongTheAnswerWas) {
  const std::string weak = std::string("W/") + kMonday;
  EXPECT_TRUE(FileVersion::SameText(weak, kMonday));
  EXPECT_TRUE(FileVersion::SameText("\"v1\"", "\"v1\""));
  EXPECT_TRUE(FileVersion::SameText("", ""));
  EXPECT_FALSE(FileVersion::SameText(weak, kTuesday));
  EXPECT_FALSE(FileVersion::SameText("\"v1\"", "\"v2\""));
  EXPECT_FALSE(FileVersion::SameText("\"v1\"", kMonday));
}

// An answer to a request of a known version: of it, of another one, or the range ignored.
TEST(FileVersion, AnswersOfAnotherVersionAreChanged) {
  const FileVersion tagged = FileVersion::FromText("\"v1\"");
  const FileVersion dated = FileVersion::FromText(kMonday);
  const FileVersion weakDated = FileVersion::FromText(std::string("W/") + kMonday);
  const FileVersion none;
  // Only its length: a server that names no validator.
  const FileVersion sized = FileVersion::Of(HeadOf("200 OK", "Content-Length: 600\r\n"));
  const std::string monday = std::string("Last-Modified: ") + kMonday + "\r\n";
  const std::string tuesday = std::string("Last-Modified: ") + kTuesday + "\r\n";
  struct Row {
    const char* name;
    const FileVersion& version;
    std::string status;
    std::string fields;
    bool ranged;
    J judged;
  } rows[] = {
      {"a 206 of the same ETag", tagged, "206 Partial Content", "ETag: \"v1\"\r\n", true, J::Same},
      {"a 206 of another ETag", tagged, "206 Partial Content", "ETag: \"v2\"\r\n", true, J::Other},
      {"a 206 of the weak form of the ETag", tagged, "206 Partial Content", "ETag: W/\"v1\"\r\n",
       true, J::Same},
      {"a 206 naming nothing", tagged, "206 Partial Content", "", true, J::Same},
      {"a 206 of another Last-Modified", dated, "206 Partial Content", tuesday, true, J::Other},
      {"a 206 of another Last-Modified, the version's weak", weakDated, "206 Partial Content",
       tuesday, true, J::Other},
      {"a 206 of the same Last-Modified", dated, "206 Partial Content", monday, true, J::Same},
      {"a 200 of another ETag to a range", tagged, "200 OK", "ETag: \"v2\"\r\n", true, J::Other},
      {"a 200 of the same ETag to a range", tagged, "200 OK", "ETag: \"v1\"\r\n", true, J::Whole},
      {"a 200 naming nothing to a range", tagged, "200 OK", "", true, J::Whole},
      {"a 200 of the same ETag, no range asked", tagged, "200 OK", "ETag: \"v1\"\r\n", false,
       J::Same},
      {"a 200 to a range of an unknown version", none, "200 OK", "ETag: \"v1\"\r\n", true,
       J::Whole},
      {"a 206 to an unknown version", none, "206 Partial Content", "ETag: \"v1\"\r\n", true,
       J::Same},
      {"a 206 of a file of another length", sized, "206 Partial Content",
       "Content-Range: bytes 0-9/601\r\nContent-Length: 10\r\n", true, J::Other},
      {"a 206 of a file of the length", sized, "206 Partial Content",
       "Content-Range: bytes 0-9/600\r\nContent-Length: 10\r\n", true, J::Same},
      {"a 200 of another length to a range", sized, "200 OK", "Content-Length: 7\r\n", true,
       J::Other},
      {"a coded 200 to a range", sized, "200 OK", "Content-Encoding: gzip\r\nContent-Length: 7\r\n",
       true, J::Whole},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const transfer::ResponseHead head = HeadOf(r.status, r.fields);
    EXPECT_EQ(r.version.Judge(head, r.ranged), r.judged);
    EXPECT_EQ(r.version.Changed(head, r.ranged), r.judged != J::Same);
  }
}

// A mark of an older run held a bare value for an unquoted ETag and a Last-Modified alike: a
// date is read as a Last-Modified, anything else as the ETag it was.
TEST(FileVersion, AnOlderMarksBareValueIsReadAsItWasWritten) {
  const std::string tag = "ETag: abc123\r\n";
  const std::string monday = std::string("Last-Modified: ") + kMonday + "\r\n";
  struct Row {
    const char* name;
    std::string text;
    std::string ifRange;
    std::string fields;  // of a 206 that names the same version
    std::string other;   // of a 206 that names another
  } rows[] = {
      {"a bare ETag", "abc123", "abc123", tag + monday, "ETag: def456\r\n"},
      {"a bare ETag that has words", "v 1: x", "v 1: x", "ETag: v 1: x\r\n", tag},
      {"a Last-Modified", kMonday, kMonday, monday,
       std::string("Last-Modified: ") + kTuesday + "\r\n"},
      {"a weak Last-Modified", std::string("W/") + kMonday, "", monday,
       std::string("Last-Modified: ") + kTuesday + "\r\n"},
      {"an RFC 850 date", "Monday, 30-Nov-26 10:00:00 GMT", "Monday, 30-Nov-26 10:00:00 GMT",
       "Last-Modified: Monday, 30-Nov-26 10:00:00 GMT\r\n", monday},
      {"an asctime date", "Mon Nov 30 10:00:00 2026", "Mon Nov 30 10:00:00 2026",
       "Last-Modified: Mon Nov 30 10:00:00 2026\r\n", monday},
      {"a bare weak ETag", "W/abc", "", "ETag: abc\r\n", tag},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const FileVersion v = FileVersion::FromText(r.text);
    EXPECT_TRUE(v.Known());
    EXPECT_EQ(v.IfRange(), r.ifRange);
    EXPECT_EQ(v.Judge(HeadOf("206 Partial Content", r.fields), true), J::Same);
    EXPECT_EQ(v.Judge(HeadOf("206 Partial Content", r.other), true), J::Other);
    // Written again, it keeps its kind.
    EXPECT_EQ(FileVersion::FromText(v.Text()), v);
    EXPECT_TRUE(FileVersion::SameText(v.Text(), r.text));
  }
  EXPECT_FALSE(FileVersion::SameText("etag:abc123", kMonday));
  EXPECT_FALSE(FileVersion::SameText("etag:abc123", "etag:def456"));
}

// A mark copied with a crafted attribute names no version: nothing of it reaches a request.
TEST(FileVersion, AMarkWithAControlByteNamesNone) {
  for (const std::string& text : {std::string("\"v1\"\r\nX-Evil: 1"), std::string("\"v1\"\n"),
                                  std::string("Mon\0day", 7), std::string("W/\"v\x7f\"")}) {
    const FileVersion v = FileVersion::FromText(text);
    EXPECT_FALSE(v.Known());
    EXPECT_EQ(v.IfRange(), "");
  }
}

}  // namespace
