// Suffix array search against a brute-force oracle, and its edge cases.
#include "sfx/section_search.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sfx/memory_suffix_index.h"

namespace {

using Query::Internal::FeatureRange;
using Query::Internal::FeatureRangeList;
using Query::Internal::IndexSearchFilter;
using Query::Internal::Base::IdArray;
using vntest::Bytes;
using vntest::MemoryNames;
using vntest::MemorySection;
using vntest::Wide;
using Ex = Query::Internal::Base::KeyedSectionSearch;

// Depends on the id alone, so the oracle and the search can share one instance and ask it in any
// order.
class OddIds : public IndexSearchFilter {
 public:
  bool Accept(uint32_t id) override { return id % 2 == 1; }
};

FeatureRangeList Ranges(std::vector<FeatureRange> r) {
  FeatureRangeList list;
  list.AssignRanges(r.data(), static_cast<uint32_t>(r.size()));
  return list;
}

// Ids whose text holds the terms at strictly increasing positions.
std::vector<uint32_t> Oracle(const std::vector<std::string>& texts,
                             const std::vector<std::string>& terms, const FeatureRangeList& ranges,
                             IndexSearchFilter* filter) {
  // Ids are visited in ascending order, so the result is sorted; callers sort the search's answer
  // before comparing.
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < texts.size(); ++id) {
    // A negative range number means that the id lies in none of the ranges. The filter is asked
    // only about ids inside them.
    if (ranges.RangeOf(id) < 0 || (filter != nullptr && !filter->Accept(id))) continue;
    const std::string& t = texts[id];
    if (terms.empty()) {
      // Without terms each admitted name matches, except an empty one, which has no suffix to be
      // found by.
      if (!t.empty()) ids.push_back(id);
      continue;
    }
    // Greedy earliest start for each term after the previous start.
    long prev = -1;
    bool ok = true;
    for (const std::string& term : terms) {
      // Searching from one past the previous start, not past its end, lets terms overlap: in "ABB"
      // the terms "AB" and "B" match at 0 and 1. Taking the earliest start leaves the most room
      // for later terms, so no match is missed.
      size_t at = t.find(term, static_cast<size_t>(prev + 1));
      if (at == std::string::npos) {
        ok = false;
        break;
      }
      prev = static_cast<long>(at);
    }
    if (ok) ids.push_back(id);
  }
  return ids;
}

// The terms point into the strings in keys, so this object must outlive the search that uses them.
// A copy's terms would still point into the original's strings.
struct Search {
  std::vector<std::string> keys;  // byte strings
  std::vector<Ex::Term> terms;
  explicit Search(const std::vector<std::string>& words) {
    for (const std::string& w : words) keys.push_back(Bytes(Wide(w)));
    // A second loop on purpose: adding to keys can move the strings already there, so pointers are
    // taken only once the list is complete.
    for (const std::string& k : keys)
      terms.push_back(
          {reinterpret_cast<const uint8_t*>(k.data()), static_cast<uint32_t>(k.size())});
  }
};

IdArray SearchIds(MemoryNames& names, MemorySection& section, const std::vector<std::string>& words,
                  const FeatureRangeList& ranges, IndexSearchFilter* filter, uint32_t limit,
                  bool* ok) {
  Search s(words);
  Ex::SearchContextEx c{&names, &section};
  Ex::FilterContext f{&ranges, filter};
  // The terms and both contexts are locals that live until the search returns; the ids found are
  // handed back by value, and success goes to *ok.
  IdArray out;
  *ok = Ex::SearchTerms(s.terms, c, f, out, limit);
  return out;
}

TEST(SuffixSearch, MatchesBruteForceOnRandomNames) {
  std::mt19937 rng(12345);
  auto word = [&](int maxLen) {
    std::string w(1 + rng() % maxLen, 'A');
    // Four letters keep the names alike enough that short terms often match, several times within
    // one name too.
    for (char& ch : w) ch = static_cast<char>('A' + rng() % 4);
    return w;
  };
  OddIds odd;
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<std::string> texts;
    const int n = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) texts.push_back(word(9));
    MemoryNames names(texts);
    // Two trials in three leave a gap in the middle: with n = 10 the ranges are [0, 3) and [5,
    // 10), so ids 3 and 4 must not appear. With n = 1 the first range is empty.
    FeatureRangeList ranges = trial % 3 == 0 ? Ranges({{0, n}}) : Ranges({{0, n / 3}, {n / 2, n}});
    IndexSearchFilter* filter = trial % 4 == 1 ? &odd : nullptr;
    for (int dir : {0, 1, 3}) {
      MemorySection section(names, dir);
      for (int q = 0; q < 12; ++q) {
        std::vector<std::string> words;
        // From none to three terms; none exercises the case where each non-empty name matches.
        for (int k = 0, terms = static_cast<int>(rng() % 4); k < terms; ++k)
          words.push_back(word(3));
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " dir " << dir << " terms "
                                          << ::testing::PrintToString(words));
        bool ok = false;
        // The limit is far above the 40 names a trial can have, so nothing is cut off and the
        // whole sets can be compared.
        IdArray got = SearchIds(names, section, words, ranges, filter, 100000, &ok);
        ASSERT_TRUE(ok);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(Oracle(texts, words, ranges, filter), got);
      }
    }
  }
}

TEST(SuffixSearch, OrderedTermsCompareStartPositions) {
  // "AB" and "AXB" both have B after A, but only the first holds the two side by side, which tells
  // the term "AB" from the terms "A", "B".
  MemoryNames names({"AB", "BA", "AXB"});
  MemorySection section(names, 1);
  FeatureRangeList all = Ranges({{0, 3}});
  struct Case {
    std::vector<std::string> terms;
    std::vector<uint32_t> ids;
  } cases[] = {
      {{"AB", "B"}, {0}},    // B at byte 2 starts after AB at byte 0
      {{"A", "B"}, {0, 2}},  // BA has no B after its A
      {{"B", "A"}, {1}},      {{"X", "A"}, {}},
      {{"A", "X", "B"}, {2}}, {{"Z", "A"}, {}},  // an empty term range ends the search
  };
  for (const Case& c : cases) {
    bool ok = false;
    IdArray got = SearchIds(names, section, c.terms, all, nullptr, 100, &ok);
    EXPECT_TRUE(ok);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(c.ids, got) << ::testing::PrintToString(c.terms);
  }
}

TEST(SuffixSearch, PrefixRangeEdges) {
  MemoryNames names({"ABC", "B"});
  MemorySection section(names, 0);
  using SQ = Query::Internal::Base::SectionSearch;
  auto range = [&](const std::string& w, uint32_t* lo, uint32_t* hi) {
    std::string k = Bytes(Wide(w));
    // The bounds begin at 9, outside the four entries, so each expected bound has to come from the
    // search.
    SQ::SearchContext c{&names, &section, 9, 9};
    bool ok = SQ::FindPrefixRange(c, reinterpret_cast<const uint8_t*>(k.data()),
                                  static_cast<uint32_t>(k.size()));
    *lo = c.lo;
    *hi = c.hi;
    return ok;
  };
  uint32_t lo, hi;
  // Suffixes in order: ABC, B, BC, C.
  ASSERT_TRUE(range("ABC", &lo, &hi));  // a whole text
  // For absent keys below only equality of the bounds is checked; for present ones both positions
  // are.
  EXPECT_EQ(0u, lo);
  EXPECT_EQ(1u, hi);
  ASSERT_TRUE(range("ABCD", &lo, &hi));  // one longer than every suffix
  EXPECT_EQ(lo, hi);
  ASSERT_TRUE(range("B", &lo, &hi));
  EXPECT_EQ(1u, lo);
  EXPECT_EQ(3u, hi);
  ASSERT_TRUE(range("D", &lo, &hi));  // after every suffix
  EXPECT_EQ(lo, hi);
  ASSERT_TRUE(range("", &lo, &hi));  // the whole index
  EXPECT_EQ(0u, lo);
  EXPECT_EQ(4u, hi);

  // With one entry there is nothing to halve, yet the entry must still be compared: "Q" is two
  // bytes long and gives [0, 1).
  MemoryNames one({"Q"});
  MemorySection single(one, 0);
  SQ::SearchContext c{&one, &single, 0, 0};
  std::string k = Bytes(Wide("Q"));
  ASSERT_TRUE(SQ::FindPrefixRange(c, reinterpret_cast<const uint8_t*>(k.data()), 2));
  EXPECT_EQ(1u, c.hi);
  EXPECT_EQ(std::set<uint32_t>{0}, single.firstsRead) << "an index of one entry probes only it";

  // A name that cannot be read fails the binary search.
  names.failingId = 0;
  EXPECT_FALSE(range("B", &lo, &hi));
}

TEST(SuffixSearch, RangesAndFilterAdmit) {
  MemoryNames names({"A", "A", "A", "A"});
  MemorySection section(names, 1);
  // A list without ranges admits no id: the search succeeds with an empty answer, which is
  // different from failing.
  FeatureRangeList empty;
  OddIds odd;
  bool ok = false;
  EXPECT_TRUE(SearchIds(names, section, {"A"}, empty, nullptr, 10, &ok).empty());
  EXPECT_TRUE(ok);
  // Compared without sorting, so the ascending order of the ids is checked as well.
  IdArray got = SearchIds(names, section, {"A"}, Ranges({{1, 3}}), nullptr, 10, &ok);
  EXPECT_EQ((IdArray{1, 2}), got) << "an id equal to a range's end is outside it";
  got = SearchIds(names, section, {"A"}, Ranges({{0, 4}}), &odd, 10, &ok);
  EXPECT_EQ((IdArray{1, 3}), got);
}

TEST(SuffixSearch, LimitsAndDuplicates) {
  // Every name holds A twice: its id must fill one place only.
  std::vector<std::string> texts(50, "AXA");
  MemoryNames names(texts);
  MemorySection section(names, 1);
  FeatureRangeList all = Ranges({{0, 50}});
  bool ok = false;
  // A limit of 0 is a valid request and must succeed with nothing found.
  EXPECT_TRUE(SearchIds(names, section, {"A"}, all, nullptr, 0, &ok).empty());
  EXPECT_TRUE(ok);
  // The limits lie below, just under, at and above the 50 matching names, so both a cut answer and
  // a complete one are checked.
  for (uint32_t limit : {1u, 3u, 49u, 50u, 80u}) {
    IdArray got = SearchIds(names, section, {"A"}, all, nullptr, limit, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::min(limit, 50u), got.size());
    // As many distinct ids as ids: a name found through both of its A's must not use up two places
    // of the limit.
    EXPECT_EQ(got.size(), std::set<uint32_t>(got.begin(), got.end()).size()) << limit;
    got = SearchIds(names, section, {"A", "X"}, all, nullptr, limit, &ok);
    EXPECT_EQ(std::min(limit, 50u), got.size());
  }
}

TEST(SuffixSearch, LargePivotRunsInSeveralBatches) {
  std::vector<std::string> texts(20000, "AB");
  // Holds both letters in the wrong order, so id 20000 comes up for each term but must not be in
  // the answer.
  texts.push_back("BA");
  MemoryNames names(texts);
  MemorySection section(names, 1);
  FeatureRangeList all = Ranges({{0, 20001}});
  bool ok = false;
  IdArray got = SearchIds(names, section, {"A", "B"}, all, nullptr, 1000000, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(20000u, got.size());
  // Not sorted first: the ids must come out as 0, 1, 2 and so on, also where one batch ends and
  // the next begins.
  for (uint32_t i = 0; i < got.size(); ++i) ASSERT_EQ(i, got[i]);
}

// The answer for a smaller limit, had from the batches a search with the
// keypad's cap recorded, is the search's own for that limit: pivots of one
// batch and of several, matches spread unevenly over the batches, names
// admitted by a range or all, fewer matches than the cap and more.
TEST(SuffixSearch, AnswersFromRecordedBatchesEqualTheSearch) {
  std::mt19937 rng(20261218);
  std::vector<std::string> texts;
  for (int i = 0; i < 40000; ++i) {
    std::string t;
    const int n = 3 + static_cast<int>(rng() % 4);
    // A fills two of the five places and so is twice as common as B, C or D, which makes the
    // number of matches differ widely between the keywords.
    for (int k = 0; k < n; ++k) t.push_back("AABCD"[rng() % 5]);
    texts.push_back(t);
  }
  MemoryNames names(texts);
  MemorySection section(names, 1);
  const std::vector<std::vector<std::string>> keywords = {
      {"A", "B"}, {"B", "A"}, {"A", "D", "C"}, {"D", "D", "B"}, {"C", "C", "C", "C"}};
  for (const FeatureRangeList& ranges :
       {Ranges({{0, 40000}}), Ranges({{5000, 9000}, {30000, 31000}})}) {
    for (const auto& words : keywords) {
      Search s(words);
      Ex::SearchContextEx c{&names, &section};
      Ex::FilterContext f{&ranges, nullptr};
      Ex::TermRanges r;
      // The term ranges are found once and shared by the recording search and the ones it is
      // compared with, so a difference can only come from the limit or the batches.
      ASSERT_TRUE(Ex::FindTermRanges(s.terms, c, r));
      constexpr uint32_t kCap = 4095;
      IdArray counted;
      std::vector<IdArray> batches;
      ASSERT_TRUE(Ex::SearchTermRanges(s.terms, r, c, f, counted, kCap, &batches));
      SCOPED_TRACE(::testing::Message() << words.size() << " terms, " << batches.size()
                                        << " batches, " << counted.size() << " counted");
      // The limits go from none up to the cap itself, with 2047 and 2048 checked as neighbours on
      // either side of a power of two.
      for (uint32_t limit : {0u, 1u, 2u, 7u, 50u, 200u, 2047u, 2048u, 4094u, 4095u}) {
        IdArray searched, answered;
        ASSERT_TRUE(Ex::SearchTermRanges(s.terms, r, c, f, searched, limit));
        // Fewer ids than the cap means that the recorded search ran out of matches, so its batches
        // hold the whole answer. At 4095 ids it may have stopped early, and the flag is false.
        ASSERT_TRUE(Ex::AnswerFromBatches(batches, counted.size() < kCap, limit, answered))
            << limit;
        // Compared as returned, so the answer must agree in order as well as in content.
        EXPECT_EQ(searched, answered) << limit;
      }
    }
  }
}

}  // namespace
