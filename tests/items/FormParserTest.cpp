// Reading forms: the shared attribute reader, comments and names, the field rows, the form
// data and the action made absolute.

#include <gtest/gtest.h>

#include "items/FormParser.h"
#include "items/FormText.h"

// Exercises the FormText helpers on their own; their results are what the parser tests below build
// on.
TEST(FormTextTest, AttributeReaderAndNormalising) {
  // Double quotes delimit the value, so the space in /a b survives; an unquoted value ends at the
  // space or the closing bracket, as with post in the next check.
  EXPECT_EQ(FormText::MP_HTMLsep("<form action=\"/a b\" method=post>", "action="), "/a b");
  EXPECT_EQ(FormText::MP_HTMLsep("<form action=/a/b.cgi method=post>", "method="), "post");
  // Single quotes do not delimit: they stay part of the value. The parser test below accordingly
  // expects method='post' to be refused.
  EXPECT_EQ(FormText::MP_HTMLsep("action='x.cgi'>", "action="), "'x.cgi'");
  // An empty value and a missing key both give an empty string, so the result alone cannot tell
  // them apart.
  EXPECT_EQ(FormText::MP_HTMLsep("action=\"\">", "action="), "");
  EXPECT_EQ(FormText::MP_HTMLsep("no key", "action="), "");
  // Deep in a long page a value is read whole; a value itself stops at 1000 bytes.
  const std::string deep = std::string(5000, 'x') + " method=\"post\">";
  EXPECT_EQ(FormText::MP_HTMLsep(deep, "method="), "post");
  EXPECT_EQ(FormText::MP_HTMLsep("v=" + std::string(3000, 'y'), "v=").size(), 1000u);

  // A comment without its end mark stays, together with the text after it.
  EXPECT_EQ(FormText::RemoveComments("a<!-- x -->b<!--y-->c<!-- open"), "abc<!-- open");
  // Attribute names and the input tag are lowered, while FORM and the values (POST) keep their
  // case.
  EXPECT_EQ(FormText::Normalise("<FORM ACTION=\"x\" METHOD=POST><INPUT TYPE=text NAME=q>"),
            "<FORM action=\"x\" method=POST><input type=text name=q>");
  // A name that follows a line break instead of a space keeps its case.
  EXPECT_EQ(FormText::Normalise("<form\nACTION=x>"), "<form\nACTION=x>");
}

// Input rows come first in source order, then selects, then textareas: the select opens this form
// but lands behind the hidden field.
TEST(FormParserTest, RowsByKindInTheirOrder) {
  const std::string form =
      "<form action=\"/cgi/x.cgi\" method=\"POST\">"
      "<select name=\"s\"><option value=\"a\">A<option value=\"b\" selected>B<option>C</select>"
      "<input type=\"text\" name=\"q\" value=\"a b\">"
      "<input name=\"t\" value=\"v\">"
      "<input type=\"checkbox\" name=\"c\" value=\"on\" checked>"
      "<input type=\"radio\" name=\"r\" value=\"1\"><input type=\"radio\" name=\"r\" value=\"2\" "
      "checked>"
      "<textarea name=\"m\">text</textarea>"
      "<input type=\"hidden\" name=\"last\" value=\"kept\">";
  const FormParser p = FormParser::Parse(form);
  ASSERT_TRUE(p.accepted);
  EXPECT_EQ(p.action, "/cgi/x.cgi");
  EXPECT_FALSE(p.get);
  // What value and elements hold depends on the type. An input without a type becomes "---" and
  // loses its value, a check box keeps "on" in elements even when checked, a radio marks its
  // choice with "checked", and a select lists option values each ended by a tab, leaving out the
  // option C that has no value attribute.
  struct Want {
    const char *type, *name, *value, *elements;
  } want[] = {{"text", "q", "a b", ""},       {"---", "t", "", ""},
              {"checkbox", "c", "", "on"},    {"radio", "r", "1", ""},
              {"radio", "r", "2", "checked"}, {"hidden", "last", "kept", ""},
              {"select", "s", "b", "a\tb\t"}, {"textarea", "m", "", ""}};
  // This must stop the test on a mismatch, because the loop indexes want by the size of p.rows.
  ASSERT_EQ(p.rows.size(), std::size(want));
  for (size_t i = 0; i < p.rows.size(); ++i) {
    EXPECT_EQ(p.rows[i].type, want[i].type) << i;
    EXPECT_EQ(p.rows[i].name, want[i].name) << i;
    EXPECT_EQ(p.rows[i].value, want[i].value) << i;
    EXPECT_EQ(p.rows[i].elements, want[i].elements) << i;
  }
  // The last field is kept even when its tag is followed by a line break.
  const FormParser broken = FormParser::Parse("<form action=x method=get><input\nname=a>");
  EXPECT_TRUE(broken.get);
  EXPECT_EQ(broken.rows.size(), 1u);
  EXPECT_FALSE(FormParser::Parse("<form action=x method='post'>").accepted);
  // A form without a method is refused too; HTML's own default of GET is not applied.
  EXPECT_FALSE(FormParser::Parse("<form action=x>").accepted);
}

// Fields keep their order except submits, which move to the end. Check box c has an empty value
// and is skipped, d is sent as on, the radio row marked "checked" gives r=2, an empty select still
// gives s=, and reset is left out.
TEST(FormParserTest, DataSendsSubmitsLast) {
  std::vector<FormFieldRow> rows = {{"submit", "go", "Send", ""},   {"text", "a", "1", ""},
                                    {"text", "b", "x y", ""},       {"checkbox", "c", "", "on"},
                                    {"checkbox", "d", "on", "on"},  {"radio", "r", "1", ""},
                                    {"radio", "r", "2", "checked"}, {"select", "s", "", "a\t"},
                                    {"reset", "z", "z", ""},        {"---", "n", "&=+%?", ""}};
  EXPECT_EQ(FormParser::Data(rows), "a=1&b=x+y&d=on&r=2&s=&n=%26%3D%2B%25%3F&go=Send");
}

// The page's query is dropped before joining, except that an empty action returns the page address
// whole. Surplus ../ steps stop at the root, //other/p takes just the scheme from the page, and an
// absolute action keeps its spelling.
TEST(FormParserTest, ActionsResolveAgainstThePage) {
  const std::string page = "http://h/a/b/page.html?x=1";
  struct Row {
    const char *page, *action, *url;
  } rows[] = {
      {page.c_str(), "./x.cgi", "http://h/a/b/x.cgi"},
      {page.c_str(), "../x.cgi", "http://h/a/x.cgi"},
      {page.c_str(), "../../../../x.cgi", "http://h/x.cgi"},
      {page.c_str(), "/x.cgi", "http://h/x.cgi"},
      {page.c_str(), "x.cgi", "http://h/a/b/x.cgi"},
      {page.c_str(), "?q=2", "http://h/a/b/page.html?q=2"},
      {page.c_str(), "//other/p", "http://other/p"},
      {page.c_str(), "", page.c_str()},
      {page.c_str(), "HTTP://Up/x", "HTTP://Up/x"},
      {"https://s/dir/f", "post.cgi", "https://s/dir/post.cgi"},
      {"https://s/dir/f", "/p", "https://s/p"},
  };
  for (const Row& r : rows) EXPECT_EQ(FormParser::Resolve(r.page, r.action), r.url) << r.action;
}
