// The characters after ordered terms, from texts: what follows the last
// term where the others precede it, counted once per name, and their
// order (most names first, ties by code) and limit; checked against a
// scan that tries every choice of term positions.
#include "sfx/term_followers.h"

#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/typed_text_rules.h"

namespace {

using Query::Internal::TermFollowers;

std::u16string OfText(const std::u16string& text, const std::vector<std::u16string>& terms) {
  std::vector<char16_t> out;
  TermFollowers::OfText(text, terms, out);
  return std::u16string(out.begin(), out.end());
}

TEST(TermFollowers, OneTextAgainstTheScan) {
  const struct {
    const char16_t* text;
    std::vector<std::u16string> terms;
  } cases[] = {
      {u"文化路", {u"文化"}},              // one term, one follower
      {u"文化路文化街", {u"文化"}},        // two occurrences, two followers
      {u"文化路文化路", {u"文化"}},        // the same follower twice
      {u"文化", {u"文化"}},                // at the text's end: none
      {u"路文北路", {u"文", u"路"}},       // the last term before the first
      {u"文路北路", {u"文", u"路"}},       // both occurrences after it
      {u"北路文", {u"文", u"路"}},         // no match
      {u"山山山", {u"山", u"山", u"山"}},  // terms on every position
      {u"山山山", {u"山", u"山"}},         // overlapping terms
      {u"中山中山路", {u"中山", u"山"}},   // a term inside the one before
      {u"西安西路", {u"西", u"西"}},       // a repeated term
      {u"", {u"西"}},                      // an empty text
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(::testing::Message() << "case " << i);
    EXPECT_EQ(vntest::OrderedTermFollowers({cases[i].text}, cases[i].terms),
              OfText(cases[i].text, cases[i].terms));
  }
}

TEST(TermFollowers, OrderAndLimitOverNames) {
  // Names added once each, and the same names added again (as two
  // sections would): the counts are of names, the order most first, then
  // by code.
  const std::vector<std::u16string> names = {u"北路",       u"北街", u"北街", u"北京",
                                             u"北京路北路", u"北门", u"北",   u"南北京"};
  const std::vector<std::u16string> terms = {u"北"};
  const std::u16string expected = vntest::OrderedTermFollowers(names, terms);
  for (bool once : {true, false}) {
    for (size_t limit : {size_t{0}, size_t{2}, size_t{256}}) {
      TermFollowers f;
      f.EachNameOnce(once);
      for (uint32_t id = 0; id < names.size(); ++id) {
        f.Add(id, names[id], terms);
        if (!once) f.Add(id, names[id], terms);  // held by a second section
      }
      std::vector<char16_t> out;
      f.Take(limit, out);
      EXPECT_EQ(expected.substr(0, limit), std::u16string(out.begin(), out.end()))
          << once << " " << limit;
    }
  }
}

TEST(TermFollowers, TakeForgetsTheNames) {
  TermFollowers f;
  f.EachNameOnce(true);
  f.Add(0, u"北路", {u"北"});
  std::vector<char16_t> out;
  f.Take(256, out);
  f.Add(1, u"北街", {u"北"});
  f.Take(256, out);
  EXPECT_EQ(u"街", std::u16string(out.begin(), out.end()));
  f.Add(2, u"北门", {u"北"});
  f.Clear();
  f.Take(256, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
