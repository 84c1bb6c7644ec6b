/*
 * Decides whether the content coding of an answer is to be undone or belongs to the saved file
 * itself. The header is parsed first, and only gzip and deflate go on to be compared with the
 * media type and the file name. Each of the two has its own tables, and a hit in either the type
 * or the name table turns the coding into Identity.
 */
#include "transfer/AnswerCoding.h"

#include <array>

#include "platform/text/Bytes.h"

namespace transfer {

namespace {

using Coding = BodyDecoder::Coding;

constexpr std::array<std::string_view, 13> kGzipTypes = {"application/gzip",
                                                         "application/x-gzip",
                                                         "application/x-gunzip",
                                                         "application/gzipped",
                                                         "application/gzip-compressed",
                                                         "application/x-gzip-compressed",
                                                         "gzip/document",
                                                         "application/x-tar+gzip",
                                                         "application/x-gtar",
                                                         "application/x-compressed-tar",
                                                         "application/tgz",
                                                         "application/x-tgz",
                                                         "image/svg+xml-compressed"};
constexpr std::array<std::string_view, 3> kGzipNames = {".gz", ".tgz", ".svgz"};
constexpr std::array<std::string_view, 4> kZlibTypes = {
    "application/zlib", "application/x-zlib", "application/deflate", "application/x-deflate"};
constexpr std::array<std::string_view, 2> kZlibNames = {".zz", ".z"};

template <std::size_t N>
bool OneOf(std::string_view v, const std::array<std::string_view, N>& list) {
  for (std::string_view e : list)
    if (pf::TextEq(v, e)) return true;
  return false;
}

template <std::size_t N>
bool EndsWithOne(std::string_view name, const std::array<std::string_view, N>& list) {
  // The name must be longer than the ending, so "a.gz" counts and a file called just ".gz" does
  // not.
  for (std::string_view e : list)
    if (name.size() > e.size() && pf::EndsWithText(name, e)) return true;
  return false;
}

}  // namespace

Coding AnswerCoding(const ResponseHead& head, std::string_view fileName) {
  const Coding coding = BodyDecoder::Parse(head.Header("Content-Encoding"));
  // Identity and Unknown go back unchanged, so the caller still sees a coding that Parse does not
  // know.
  if (coding != Coding::Gzip && coding != Coding::Deflate) return coding;
  const std::string contentType = head.Header("Content-Type").value_or("");
  // Drops parameters: "application/gzip; q=1" becomes "application/gzip". Without a ";" find gives
  // npos and substr keeps the whole value.
  const std::string type = pf::Trim(std::string_view(contentType).substr(0, contentType.find(';')));
  // "+gzip" types (application/x-tar+gzip and the like) name a gzip file as well.
  if (coding == Coding::Gzip && (OneOf(type, kGzipTypes) || pf::EndsWithText(type, "+gzip") ||
                                 EndsWithOne(fileName, kGzipNames)))
    return Coding::Identity;
  // The tables are not mixed: a deflate body saved as "a.gz" with type text/plain is still
  // decoded.
  if (coding == Coding::Deflate && (OneOf(type, kZlibTypes) || EndsWithOne(fileName, kZlibNames)))
    return Coding::Identity;
  return coding;
}

}  // namespace transfer
