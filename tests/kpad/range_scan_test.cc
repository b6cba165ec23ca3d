// The followers and distinct names of a keyword's range against a scan of
// the texts: random texts over a few letters with a rare one, admitted ids
// in scattered ranges, a filter that lets each group of names through
// once, ranges read into memory and ranges read block by block.
#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kpad/range_scan.h"
#include "tests/sfx/memory_suffix_index.h"

namespace {

using Query::Internal::FeatureRange;
using Query::Internal::FeatureRangeList;
using Query::Internal::IndexSearchFilter;
using Query::Internal::Base::Admission;
using Query::Internal::Base::IdMarks;
using Query::Internal::Base::KeyedSectionSearch;
using Query::Internal::Base::RangeEntries;
using Query::Internal::Base::RangeScan;
using Query::Internal::Base::SectionSearch;

// Admits the first id asked of each group of five ids, once per run: the
// answer depends on the order of the questions, as the crossroad filter's.
class OncePerGroup : public IndexSearchFilter {
 public:
  bool Accept(uint32_t id) override { return seen.insert(id / 5).second; }
  std::set<uint32_t> seen;
};

std::vector<std::string> RandomTexts(uint32_t seed, size_t count) {
  std::mt19937 rng(seed);
  std::vector<std::string> texts;
  for (size_t i = 0; i < count; ++i) {
    std::string t;
    const size_t n = 1 + rng() % 6;
    for (size_t k = 0; k < n; ++k)
      t.push_back(rng() % 40 == 0 ? 'D' : static_cast<char>('A' + rng() % 3));
    texts.push_back(t);
  }
  return texts;
}

// Every bit below Covered() is clear.
::testing::AssertionResult AllClear(const IdMarks& marks) {
  for (uint32_t id = 0; id < marks.Covered(); ++id)
    if (marks.Has(id)) return ::testing::AssertionFailure() << "id " << id << " marked";
  return ::testing::AssertionSuccess();
}

struct Expected {
  std::set<char16_t> next;
  std::set<uint32_t> ids;
};

class RangeScanTest : public ::testing::TestWithParam<size_t> {
 protected:
  void Check(const std::vector<std::string>& texts, const FeatureRangeList& ranges, bool filtered) {
    vntest::MemoryNames names(texts);
    vntest::MemorySection section(names, 1);
    std::vector<std::string> keys = {""};
    for (char a : std::string("ABCD")) {
      keys.push_back(std::string(1, a));
      for (char b : std::string("ABCD")) {
        keys.push_back(std::string{a, b});
        for (char c : std::string("ABD")) keys.push_back(std::string{a, b, c});
      }
    }
    for (const std::string& key : keys) {
      SCOPED_TRACE("key " + key);
      OncePerGroup filter;
      Admission admit(SectionSearch::FilterContext{&ranges, filtered ? &filter : nullptr});
      IdMarks marks;
      // The filter's answers fixed by asking in id order; the scan below
      // then asks the remembered answers only.
      std::vector<bool> admitted(texts.size());
      for (uint32_t id = 0; id < texts.size(); ++id) admitted[id] = admit(id);
      Expected e;
      for (uint32_t id = 0; id < texts.size(); ++id) {
        if (!admitted[id]) continue;
        for (size_t at = texts[id].find(key); at != std::string::npos;
             at = texts[id].find(key, at + 1)) {
          e.ids.insert(id);
          if (at + key.size() < texts[id].size())
            e.next.insert(static_cast<char16_t>(texts[id][at + key.size()]));
        }
      }
      const std::string bytes = vntest::Bytes(vntest::Wide(key));
      uint32_t begin = 0, end = section.Count();
      KeyedSectionSearch::SearchContextEx context{&names, &section};
      if (!key.empty()) {
        ASSERT_TRUE(KeyedSectionSearch::FindRange(context,
                                                  reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  static_cast<uint32_t>(bytes.size()), begin, end));
      }
      RangeEntries range(section, begin, end);
      ASSERT_TRUE(range.Load());
      std::vector<char16_t> next;
      ASSERT_TRUE(
          RangeScan::Followers(names, range, admit, static_cast<uint32_t>(bytes.size()), next));
      EXPECT_TRUE(std::is_sorted(next.begin(), next.end()));
      EXPECT_EQ(std::vector<char16_t>(e.next.begin(), e.next.end()), next);
      for (uint32_t cap : {uint32_t{3}, uint32_t{1000000}}) {
        std::vector<uint32_t> ids;
        ASSERT_TRUE(RangeScan::DistinctIds(range, admit, cap, ids));
        EXPECT_EQ(std::min<size_t>(e.ids.size(), cap), ids.size()) << "cap " << cap;
        EXPECT_TRUE(std::includes(e.ids.begin(), e.ids.end(), ids.begin(), ids.end()));
        // Counted by marks: the same count, distinct ids of the scan, and
        // every mark clear again once the ids' marks are cleared.
        std::vector<uint32_t> marked;
        bool beyond = true;
        ASSERT_TRUE(marks.Cover(static_cast<uint32_t>(texts.size())));
        ASSERT_TRUE(RangeScan::MarkDistinctIds(range, admit, cap, marks, marked, beyond));
        EXPECT_FALSE(beyond);
        EXPECT_EQ(ids.size(), marked.size()) << "cap " << cap;
        std::sort(marked.begin(), marked.end());
        EXPECT_EQ(marked.end(), std::unique(marked.begin(), marked.end()));
        EXPECT_TRUE(std::includes(e.ids.begin(), e.ids.end(), marked.begin(), marked.end()));
        marks.Clear(marked);
        ASSERT_TRUE(AllClear(marks));
      }
    }
  }
};

TEST_P(RangeScanTest, FollowersAndNamesAreTheScans) {
  // GetParam() names: 300 give ranges read into memory, 3000 a whole range
  // (the empty key) past the in-memory limit, read block by block.
  const std::vector<std::string> texts = RandomTexts(static_cast<uint32_t>(GetParam()), GetParam());
  FeatureRangeList all, some;
  const FeatureRange whole{0, static_cast<int32_t>(texts.size())};
  all.AssignRanges(&whole, 1);
  std::vector<FeatureRange> scattered;
  for (int32_t id = 0; id < static_cast<int32_t>(texts.size()); id += 97)
    scattered.push_back({id, id + 3});
  some.AssignRanges(scattered.data(), static_cast<uint32_t>(scattered.size()));
  for (const FeatureRangeList* ranges : {&all, &some})
    for (bool filtered : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (ranges == &all ? "every id" : "scattered ids")
                                        << (filtered ? ", filtered" : ""));
      Check(texts, *ranges, filtered);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RangeScanTest, ::testing::Values(size_t{300}, size_t{3000}));

TEST(RangeScan, AnUnreadableTextFailsTheFollowers) {
  vntest::MemoryNames names({"AB", "AC", "AD"});
  vntest::MemorySection section(names, 0);
  names.failingId = 0;  // the text of the first entry
  FeatureRangeList ranges;
  const FeatureRange whole{0, 3};
  ranges.AssignRanges(&whole, 1);
  Admission admit(SectionSearch::FilterContext{&ranges, nullptr});
  RangeEntries range(section, 0, section.Count());
  ASSERT_TRUE(range.Load());
  std::vector<char16_t> next;
  EXPECT_FALSE(RangeScan::Followers(names, range, admit, 0, next));
}

TEST(RangeScan, MarksCoverWholeWordsUpToALimit) {
  // Ids 0 - 129; marks come in words of 64 ids: 64 and 128 ids marked
  // leave some uncovered, 129 (three words) and 130 cover them all.
  std::vector<std::string> texts(130, "AB");
  vntest::MemoryNames names(texts);
  vntest::MemorySection section(names, 0);
  FeatureRangeList ranges;
  const FeatureRange whole{0, 130};
  ranges.AssignRanges(&whole, 1);
  Admission admit(SectionSearch::FilterContext{&ranges, nullptr});
  RangeEntries range(section, 0, section.Count());
  ASSERT_TRUE(range.Load());
  const struct {
    uint32_t cover;
    bool beyond;
  } cases[] = {{64, true}, {128, true}, {129, false}, {130, false}};
  IdMarks largest;  // the limit, and one past it
  EXPECT_TRUE(largest.Cover(IdMarks::kMaxIds));
  EXPECT_FALSE(largest.Cover(IdMarks::kMaxIds + 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cover);
    IdMarks marks;
    ASSERT_TRUE(marks.Cover(c.cover));
    std::vector<uint32_t> ids;
    bool beyond = !c.beyond;
    ASSERT_TRUE(RangeScan::MarkDistinctIds(range, admit, 4095, marks, ids, beyond));
    EXPECT_EQ(c.beyond, beyond);
    for (uint32_t id : ids) EXPECT_LT(id, marks.Covered());
    if (!c.beyond) {
      EXPECT_EQ(130u, ids.size());
    }
    marks.Clear(ids);
    ASSERT_TRUE(AllClear(marks));
  }
}

TEST(IdMarks, ReusedMarksAreClearAndCoverWhatIsAsked) {
  // Marks set and cleared by their ids, covered again larger and smaller,
  // then destroyed: the marks made after them (which may take their
  // array) start clear, whatever size they are asked for.
  const struct {
    uint32_t cover;
    std::vector<uint32_t> ids;
  } steps[] = {
      {1000, {0, 63, 64, 999}},
      {100, {1, 99}},              // smaller: the 1000 stay covered
      {70000, {65, 4095, 69999}},  // larger: the new words clear too
      {1, {0}},
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    IdMarks marks;
    EXPECT_EQ(0u, marks.Covered() % 64);
    uint32_t covered = 0;
    for (const auto& step : steps) {
      SCOPED_TRACE(step.cover);
      ASSERT_TRUE(marks.Cover(step.cover));
      covered = std::max(covered, step.cover);
      EXPECT_LE(covered, marks.Covered());
      ASSERT_TRUE(AllClear(marks));
      for (uint32_t id : step.ids) marks.Set(id);
      for (uint32_t id = 0; id < marks.Covered(); ++id)
        ASSERT_EQ(std::count(step.ids.begin(), step.ids.end(), id) != 0, marks.Has(id)) << id;
      marks.Clear(step.ids);
      ASSERT_TRUE(AllClear(marks));
    }
  }
  // More marks alive at once than are shelved, of growing sizes.
  std::vector<std::unique_ptr<IdMarks>> many;
  for (uint32_t k = 1; k <= IdMarks::kShelved + 2; ++k) {
    many.push_back(std::make_unique<IdMarks>());
    ASSERT_TRUE(many.back()->Cover(k * 5000));
    many.back()->Set(k * 5000 - 1);
    many.back()->Clear({k * 5000 - 1});
  }
  many.clear();
  for (uint32_t k = 1; k <= IdMarks::kShelved + 2; ++k) {
    IdMarks again;
    ASSERT_TRUE(again.Cover(k * 3000));
    EXPECT_LE(k * 3000, again.Covered());
    EXPECT_TRUE(AllClear(again));
  }
}

TEST(IdMarks, MarksOfThreadsAtOnceStayApart) {
  // Search instances of several threads make, use and destroy marks at
  // once: each sees only its own bits (run under ThreadSanitizer too).
  constexpr uint32_t kThreads = 6, kRounds = 50, kIds = 20000;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &failures] {
      for (uint32_t r = 0; r < kRounds; ++r) {
        IdMarks marks;
        if (!marks.Cover(kIds + t * 64)) {
          ++failures[t];
          continue;
        }
        std::vector<uint32_t> ids;
        for (uint32_t id = t + r; id < kIds; id += 97) ids.push_back(id);
        for (uint32_t id : ids) {
          if (marks.Has(id)) ++failures[t];
          marks.Set(id);
        }
        for (uint32_t id = 0; id < kIds; ++id)
          if (marks.Has(id) != ((id - t - r) % 97 == 0 && id >= t + r)) ++failures[t];
        marks.Clear(ids);
      }
    });
  for (std::thread& th : threads) th.join();
  for (uint32_t t = 0; t < kThreads; ++t) EXPECT_EQ(0, failures[t]) << "thread " << t;
}

}  // namespace
