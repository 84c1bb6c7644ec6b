#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "http/ContentType.h"
#include "http/GmtDate.h"
#include "http/Kakuchoshi.h"

namespace {

using namespace std::string_literals;

TEST(MG_ContentType, KnownTypesOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"image/jpeg", "jpg"},
      {"IMAGE/JPEG", "jpg"},
      {"Text/Html", "html"},
      {"application/x-apple-diskimage", "dmg"},
      {"video/mp4", "mp4"},
      {"application/octet-stream", ""},
      {"text/html; charset=UTF-8", ""},
      {"text/html ", ""},
      {"image", ""},
      {"", ""},
  };
  for (const auto& [type, ext] : cases) EXPECT_EQ(myglobal::MG_ContentType(type), ext) << type;
}

TEST(MG_Kakuchoshi, ReadsSignatures) {
  const std::pair<std::string, const char*> cases[] = {
      {"\xFF\xD8\xFF\xE0rest"s, "jpg"},
      {"\x89PNG\r\n\x1A\n"s, "png"},
      {"GIF89a"s, "gif"},
      {"BM\x36\x00"s, "bmp"},
      {"II*\0\x08"s, "tif"},
      {"MM\0*"s, "tif"},
      {"%PDF-1.4"s, "pdf"},
      {"{\\rtf1"s, "rtf"},
      {"PK\x03\x04"s, "zip"},
      {"Rar!\x1A\x07"s, "rar"},
      {"\x1F\x8B\x08"s, "gz"},
      {"StuffIt (c)"s, "sit"},
      {"SIT!"s, "sit"},
      {"ID3\x03"s, "mp3"},
      {"RIFF\x24\0\0\0WAVEfmt "s, "wav"},
      {"RIFF\x24\0\0\0AVI LIST"s, "avi"},
      {"RIFF\x24\0\0\0XXXX"s, ""},
      {"\0\0\0\x18"
       "ftypisom"s,
       "mp4"},
      {"\0\0\0\x14"
       "ftypqt  "s,
       "mov"},
      {"\0\0\x01\xBA"s, "mpg"},
      {"\0\0\x01\xB3"s, "mpg"},
      {"  \r\n<HTML><body>"s, "html"},
      {"\xEF\xBB\xBF<!doctype HTML>"s, "html"},
      {"<?xml version"s, ""},
      {"PK"s, ""},  // too short for its signature
      {""s, ""},
  };
  for (const auto& [data, ext] : cases) EXPECT_EQ(Kakuchoshi::MG_Kakuchoshi(data), ext) << data;
}

struct NameCase {
  const char* name;
  const char* sniffed;
  const char* contentType;
  bool keep;
  const char* result;
};

TEST(MG_KakuchoshiName, AppliesTheExtensionRule) {
  const NameCase cases[] = {
      {"image", "jpg", "", false, "image.jpg"},
      {"image.", "jpg", "", false, "image..jpg"},
      {"pic.JPG", "jpg", "", false, "pic.JPG"},
      {"pic.png", "jpg", "", false, "pic.jpg"},
      {"pic.png", "jpg", "", true, "pic.png.jpg"},
      {"pic.jpeg", "jpg", "", false, "pic.jpg"},
      {"movie.torrent", "jpg", "", false, "movie.torrent.jpg"},  // "." not in the last five
      {"a.b", "zip", "", false, "a.zip"},
      {"page", "", "text/html", false, "page.html"},
      {"page", "gif", "text/html", false, "page.gif"},  // the sniffer comes first
      {"page.cgi", "", "application/octet-stream", false, "page.cgi"},
      {"page.cgi", "", "", true, "page.cgi"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(Kakuchoshi::MG_KakuchoshiName(c.name, c.sniffed, c.contentType, c.keep), c.result)
        << c.name << " " << c.sniffed << " " << c.contentType;
}

TEST(MG_KakuchoshiFile, RenamesOnlyToAFreeName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = dir.path().toStdString();
  auto make = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(root + "/" + name, std::ios::binary) << bytes;
    return pf::FolderItem(root + "/" + name);
  };

  pf::FolderItem png = make("image", "\x89PNG\r\n");
  EXPECT_TRUE(Kakuchoshi::MG_KakuchoshiFile(png, "image/jpeg", false));
  EXPECT_EQ(png.Name(), "image.png");
  EXPECT_TRUE(std::filesystem::exists(root + "/image.png"));

  // The new name is taken: both files stay as they are.
  pf::FolderItem blocked = make("photo.gif", "\xFF\xD8\xFF");
  make("photo.jpg", "other");
  EXPECT_FALSE(Kakuchoshi::MG_KakuchoshiFile(blocked, "", false));
  EXPECT_EQ(blocked.Name(), "photo.gif");
  std::ifstream kept(root + "/photo.jpg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "other");

  // Nothing sniffed: the Content-Type decides.
  pf::FolderItem page = make("index", "plain words");
  EXPECT_TRUE(Kakuchoshi::MG_KakuchoshiFile(page, "text/plain", false));
  EXPECT_EQ(page.Name(), "index.txt");
}

TEST(MG_GetGMT_Seconds, ReadsRfc1123Dates) {
  const std::pair<const char*, int64_t> cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"SUN, 06 NOV 1994 08:49:37 GMT", 784111777},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Tue, 29 Feb 2000 23:59:59 GMT", 951868799},
      {"Fri, 31 Dec 2038 12:00:00 GMT", 2177409600},
      {"Sun, 06 Xyz 1994 08:49:37 GMT", 757846177},  // unknown month: January
      {"Sun, 00 Jan 1970 00:00:00 GMT", -86400},     // day 0 rolls back
      {"garbage", -62167305600},                     // all fields 0: 31 Dec of year -1
  };
  for (const auto& [text, seconds] : cases)
    EXPECT_EQ(myglobal::MG_GetGMT_Seconds(text), seconds) << text;
  // A server's absurd numbers are held to a bound, never converted or summed out of range.
  EXPECT_EQ(myglobal::MG_GetGMT_Seconds("Sun, 1e300 Nov -18888888888888888888 1e20:1e20:-1e20"),
            myglobal::MG_GetGMT_Seconds("Sun, 1000000 Nov -1000000 1000000:1000000:-1000000"));
}

TEST(MG_GetGMT_Date, NamesTheSameMoment) {
  pf::Date date = myglobal::MG_GetGMT_Date("Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(date.UnixSeconds(), 784111777);
  pf::Date gmt = pf::Date::FromUnixSeconds(date.UnixSeconds(), 0);
  EXPECT_EQ(gmt.Hour(), 8);
  EXPECT_EQ(gmt.Day(), 6);
  EXPECT_EQ(gmt.Month(), 11);
}

}  // namespace
