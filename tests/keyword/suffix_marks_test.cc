// The shared marking steps on their own.
#include "keyword/suffix_marks.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/keyword/keyword_test_util.h"

namespace vntest {
namespace {

using Query::Internal::Keyword;

// Sets only the length and the units, so the marks keep GuardedKeyword's junk fill. Nothing is
// checked here: the text must fit in 256 units.
void SetText(Keyword& k, const std::u16string& text) {
  k.length = static_cast<uint32_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i) k.text[i] = text[i];
}

TEST(SuffixMarksTest, EachStepOnATable) {
  struct {
    std::u16string text;
    const char* all;
    const char* prefix;
    const char* words;
  } const cases[] = {
      {u"AB CD", "11111", "10000", "10010"},
      {u"  A", "111", "100", "101"},  // position 0 is a word start anyway
      {u"A  B ", "11111", "10000", "10010"},
      {u"X", "1", "1", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.text.data(), static_cast<uint32_t>(c.text.size())));
    GuardedKeyword k;
    SetText(k.keyword, c.text);
    Query::Internal::MarkAllPositions(k.keyword);
    EXPECT_EQ(Marks(k.keyword), c.all);
    // The steps run in turn on one keyword, so each must overwrite the marks of the one before:
    // for "AB CD" this turns 11111 into 10000, and the word step then has to set position 3 again.
    Query::Internal::MarkPrefixOnly(k.keyword);
    EXPECT_EQ(Marks(k.keyword), c.prefix);
    Query::Internal::MarkWordStarts(k.keyword);
    EXPECT_EQ(Marks(k.keyword), c.words);
    // Only the first `length` marks are written.
    EXPECT_EQ(k.keyword.suffixStart[c.text.size()], GuardedKeyword::kJunk);
    EXPECT_TRUE(k.GuardsIntact());
  }
}

TEST(SuffixMarksTest, EmptyKeyword) {
  GuardedKeyword k;
  k.keyword.length = 0;
  Query::Internal::MarkAllPositions(k.keyword);
  Query::Internal::MarkPrefixOnly(k.keyword);
  EXPECT_TRUE(k.MarksUntouched());
  // Comes last because it writes even at length 0: position 0 gets a 0, after which MarksUntouched
  // would fail.
  Query::Internal::MarkWordStarts(k.keyword);
  EXPECT_EQ(k.keyword.suffixStart[0], 0);
  EXPECT_EQ(k.keyword.suffixStart[1], GuardedKeyword::kJunk);
}

TEST(SuffixMarksTest, FullKeywordStaysInsideTheRecord) {
  GuardedKeyword k;
  // 255 letters and a space fill all 256 units. A word start after that space would be index 256,
  // past the text, so no mark may be written for it.
  SetText(k.keyword, std::u16string(255, u'A') + u" ");
  Query::Internal::MarkWordStarts(k.keyword);
  EXPECT_EQ(Marks(k.keyword), "1" + std::string(255, '0'));
  Query::Internal::MarkAllPositions(k.keyword);
  EXPECT_EQ(Marks(k.keyword), std::string(256, '1'));
  EXPECT_TRUE(k.GuardsIntact());
}

}  // namespace
}  // namespace vntest
