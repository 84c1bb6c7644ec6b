#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The referer that the sheet's own fetches send for `url`, from the text of its referer
// field: "" for an empty field, the URL's directory for "Server" (with "index.html" after
// it for "index.html"), the output of the first loaded referer script of that name, else the
// text itself; never with the user info of a URL.
struct RefererRule {
  using ScriptRunner = std::function<std::string(std::string_view url, std::string_view name)>;

  std::string fieldText;
  std::vector<std::string> scripts;  // the loaded referer scripts' texts, in load order
  ScriptRunner run;

  std::string For(const std::string& url) const;

 private:
  std::string Rule(const std::string& url) const;
};
