#pragma once

// The Content-Encoding of an answer as the file is to be saved. A server that labels a
// compressed file with its own compression (Apache's "AddEncoding x-gzip .gz .tgz" sends a
// .tar.gz as application/gzip with Content-Encoding x-gzip) means the file's bytes as they
// are: those are kept, as other clients keep them. A text page gzipped on its way is decoded.
//
//   const auto coding = transfer::AnswerCoding(head, "pkg.tar.gz");  // Identity

#include <string_view>

#include "transfer/BodyDecoder.h"
#include "transfer/ResponseHead.h"

namespace transfer {

// The coding to undo for `head`'s body saved under `fileName`: Identity when there is none or
// when it is the file's own format (by the Content-Type, or the name's extension).
BodyDecoder::Coding AnswerCoding(const ResponseHead& head, std::string_view fileName);

}  // namespace transfer
