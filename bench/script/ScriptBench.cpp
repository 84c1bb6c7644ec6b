// A typical URL-translation script over a 100 KB page: cut the links out of the page by
// fields, keep the archives, repair entities and relative paths, print the list.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/script/Script.h"
#include "platform/script/ScriptContext.h"

namespace {

// Times two scripts over the same generated page, which one reads by fields and the other by
// searching. RunScript builds the page once, then gives every iteration a new PageContext, which
// offers the page as S_Source, and a new Script that runs against it. What the script prints comes
// back through a callback, and its size is reported beside the page size.
std::string MakePage(size_t size) {
  std::string page = "<html><head><title> Files \xE6\x97\xA5\xE6\x9C\xAC </title></head><body>\n";
  // The size is tested before each item, so the page ends a little beyond it. Items 0, 3, 6 and so
  // on get a relative zip link with an entity.
  for (int i = 0; page.size() < size; ++i) {
    page += "<p>\xE8\xAA\xAC\xE6\x98\x8E item " + std::to_string(i) + " of the list</p>\n";
    if (i % 3 == 0) {
      page += "<a href=\"/files/archive" + std::to_string(i) + ".zip?x=1&amp;y=2\">zip</a>\n";
    } else {
      page += "<A HREF=\"http://example.com/page" + std::to_string(i) + ".html\">page</A>\n";
    }
  }
  return page + "</body></html>\n";
}

class PageContext : public pf::ScriptContext {
 public:
  explicit PageContext(std::string page) : source_(std::move(page)) {
    BindString("S_Source", &source_);
    BindString("S_Comment", &comment_);
  }

 private:
  std::string source_;
  std::string comment_;
};

const char* kFieldScript = R"(' Archives;collects the archive links of a page
Dim src As String = S_Source
Dim out As String
Dim n As Integer = CountFields(src, "<a href=""")
For i As Integer = 2 To n
  Dim link As String = NthField(NthField(src, "<a href=""", i), """", 1)
  If InStr(link, ".zip") > 0 Then
    link = ReplaceAll(link, "&amp;", "&")
    If Left(link, 1) = "/" Then link = "http://example.com" + link
    out = out + link + Chr(13)
  End If
Next
S_Comment = Trim(NthField(NthField(src, "<title>", 2), "</title>", 1))
Print out
)";

// p + 6 steps over href= and the quote to the first character of the address; searching on from p
// + 1 keeps the same match from being found again.
const char* kScanScript = R"(' Scan;walks the page with InStr and Mid
Dim src As String = S_Source
Dim count As Integer
Dim p As Integer = InStr(src, "href=")
While p > 0
  If Mid(src, p + 6, 1) = "/" Then count = count + 1
  p = InStr(p + 1, src, "href=")
Wend
Print count
)";

void RunScript(benchmark::State& state, const char* source) {
  const std::string page = MakePage(100 * 1024);
  size_t printed = 0;
  for (auto _ : state) {
    // Built inside the timed loop, so copying the page is part of the result.
    PageContext context(page);
    pf::Script script;
    script.Source = source;
    script.Context = &context;
    script.Print = [&](const std::string& text) { printed = text.size(); };
    if (script.Run() != pf::Script::Result::Ok) state.SkipWithError("script failed");
  }
  state.counters["page_bytes"] = static_cast<double>(page.size());
  state.counters["printed_bytes"] = static_cast<double>(printed);
}

void BM_FieldScript(benchmark::State& state) {
  RunScript(state, kFieldScript);
}
void BM_ScanScript(benchmark::State& state) {
  RunScript(state, kScanScript);
}

BENCHMARK(BM_FieldScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
