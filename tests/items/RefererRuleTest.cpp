#include <gtest/gtest.h>

#include "items/RefererRule.h"

TEST(RefererRuleTest, RulesInOrder) {
  std::vector<std::string> runs;
  auto run = [&](std::string_view url, std::string_view name) {
    runs.push_back(std::string(name));
    return "ran:" + std::string(url);
  };
  // Names match with case aside. MINE fits two entries here but runs once for each of its two
  // rows.
  const std::vector<std::string> scripts = {"'Server;x", "'Mine;a", "'mine;b"};
  struct Row {
    const char* field;
    const char* url;
    const char* referer;
  } rows[] = {
      {"", "http://h/a/b.zip", ""},
      {"server", "http://h/a/b.zip", "http://h/a/"},
      {"Server", "http://h/a/", "http://h/a/"},
      {"Server", "http://h", "http://"},
      {"Server", "http://h/p?x=/y/z", "http://h/p?x=/y/"},
      {"Server", "nohost", ""},
      {"index.html", "http://h/a/b.zip", "http://h/a/index.html"},
      {"index.html", "nohost", "index.html"},
      {"MINE", "http://h/f", "ran:http://h/f"},
      {"UserEdit", "http://h/f", "UserEdit"},
      {"---", "http://h/f", "---"},
      {" http://r/ ", "http://h/f", " http://r/ "},
      // A referer never carries user info, whichever rule made it.
      {"Server", "http://u:p@w@h/a/b@c.zip", "http://h/a/"},
      {"index.html", "http://u:pw@h/a/b.zip", "http://h/a/index.html"},
      {"http://u:pw@r/page", "http://h/f", "http://r/page"},
      {"MINE", "http://u:pw@h/f", "ran:http://h/f"},
  };
  for (const Row& r : rows) {
    RefererRule rule{r.field, scripts, run};
    EXPECT_EQ(rule.For(r.url), r.referer) << r.field << " " << r.url;
  }
  // A script named like a built-in rule never runs; the name goes as typed.
  EXPECT_EQ(runs, (std::vector<std::string>{"MINE", "MINE"}));
  // Without scripts the name matches nothing and is returned as typed.
  RefererRule none{"Mine", {}, run};
  EXPECT_EQ(none.For("http://h/"), "Mine");
}
