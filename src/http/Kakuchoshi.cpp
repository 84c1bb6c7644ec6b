/*
 * Picks the extension a saved file should carry and renames the file to match. The start of the
 * file goes to the signature test, whose answer goes to the name rule; that rule turns to the
 * Content-Type only when the signature test gives an empty string. The name rule touches no disk,
 * so the look for a free name and the rename come after it.
 */
#include "http/Kakuchoshi.h"

#include "http/ContentType.h"
#include "platform/io/BinaryStream.h"
#include "platform/text/Bytes.h"

namespace Kakuchoshi {

namespace {

bool At(std::string_view data, size_t offset, std::string_view signature) {
  // The size test must come first, since substr throws when the offset lies past the end of the
  // data.
  return data.size() >= offset + signature.size() &&
         data.substr(offset, signature.size()) == signature;
}

bool LooksLikeHtml(std::string_view data) {
  if (At(data, 0, "\xEF\xBB\xBF")) data.remove_prefix(3);
  size_t start = data.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  data.remove_prefix(start);
  return pf::StartsWithText(data, "<html") || pf::StartsWithText(data, "<!DOCTYPE html");
}

}  // namespace

std::string MG_Kakuchoshi(std::string_view data) {
  using namespace std::string_view_literals;
  if (At(data, 0, "\xFF\xD8\xFF")) return "jpg";
  if (At(data, 0, "\x89PNG")) return "png";
  if (At(data, 0, "GIF8")) return "gif";
  // The sv suffix keeps the NUL inside the literal; a plain literal would end at it, and "MM"
  // alone would then match.
  if (At(data, 0, "II*\0"sv) || At(data, 0, "MM\0*"sv)) return "tif";
  if (At(data, 0, "%PDF")) return "pdf";
  if (At(data, 0, "{\\rtf")) return "rtf";
  if (At(data, 0, "PK\x03\x04")) return "zip";
  if (At(data, 0, "Rar!")) return "rar";
  if (At(data, 0, "\x1F\x8B")) return "gz";
  if (At(data, 0, "StuffIt") || At(data, 0, "SIT!")) return "sit";
  if (At(data, 0, "ID3")) return "mp3";
  if (At(data, 0, "RIFF")) {
    if (At(data, 8, "WAVE")) return "wav";
    if (At(data, 8, "AVI ")) return "avi";
  }
  if (At(data, 4, "ftyp")) return At(data, 8, "qt  ") ? "mov" : "mp4";
  if (At(data, 0, "\0\0\x01\xBA"sv) || At(data, 0, "\0\0\x01\xB3"sv)) return "mpg";
  if (At(data, 0, "BM")) return "bmp";
  if (LooksLikeHtml(data)) return "html";
  return std::string();
}

std::string MG_KakuchoshiName(std::string_view name, std::string_view sniffed,
                              std::string_view contentType, bool keepExtension) {
  std::string k = sniffed.empty() ? myglobal::MG_ContentType(contentType) : std::string(sniffed);
  std::string result(name);
  if (k.empty()) return result;

  size_t tailStart = name.size() > 5 ? name.size() - 5 : 0;
  // The search starts one byte before the last, so a final dot is passed over. "photo.jpeg" has 10
  // bytes and its dot at 5, the tail start, so it counts; in "page.xhtml" the dot at 4 does not,
  // and K is appended.
  size_t dot = name.size() < 2 ? std::string_view::npos : name.rfind('.', name.size() - 2);
  bool hasExtension = dot != std::string_view::npos && dot >= tailStart;
  if (!hasExtension) return result + "." + k;
  if (pf::TextEq(name.substr(dot + 1), k)) return result;
  if (keepExtension) return result + "." + k;
  return result.substr(0, dot + 1) + k;
}

bool MG_KakuchoshiFile(pf::FolderItem& file, std::string_view contentType, bool keepExtension) {
  constexpr int64_t kSniffBytes = 1024;  // room for blank lines before an HTML tag
  std::string head;
  if (auto stream = pf::BinaryStream::Open(file)) head = stream->Read(kSniffBytes);
  std::string name = file.Name();
  std::string renamed = MG_KakuchoshiName(name, MG_Kakuchoshi(head), contentType, keepExtension);
  if (renamed == name || file.Parent().Child(renamed).Exists()) return false;
  return file.Rename(renamed);
}

}  // namespace Kakuchoshi
