// The page of a keyword's range, read whole (PageOrder::ClassifyRange and
// ClassedNames) and walked over its minima tree (PageWalk), against a
// brute-force order of the texts: class (the text is the keyword, begins
// with it, holds it later), then rank, then id; each name once, only the
// allowed ones.
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "mapdata/feature_range_list.h"
#include "sfx/page_minima_format.h"
#include "sfx/page_order.h"
#include "sfx/page_walk.h"
#include "tests/sfx/memory_suffix_index.h"

namespace {

using Query::Internal::ClassedNames;
using Query::Internal::MatchClass;
using Query::Internal::MinimaKeys;
using Query::Internal::MinimaTree;
using Query::Internal::NameRanks;
using Query::Internal::PageWalk;
using Query::Internal::Base::IdArray;
using Query::Internal::Base::KeyedSectionSearch;
namespace fmt = Query::Internal::PageMinimaFormat;
namespace PageOrder = Query::Internal::PageOrder;

class TableRanks : public NameRanks {
 public:
  explicit TableRanks(std::vector<uint32_t> ranks) : ranks_(std::move(ranks)) {}
  uint32_t RankOf(uint32_t id) override { return id < ranks_.size() ? ranks_[id] : 0; }
  std::string FileName() const override { return "test.rnk"; }
  uint64_t FileSize() const override { return 4 * ranks_.size(); }
  // Not asked: the page walk orders by RankOf alone.
  uint64_t FileStamp() override { return 0; }

 private:
  std::vector<uint32_t> ranks_;
};

// The minima of one section, computed directly from its entries: each key
// the smallest of the entries it covers and, with columns (their first
// ids), its other-column key the smallest of those of another column.
class MemoryMinima : public MinimaKeys {
 public:
  MemoryMinima(vntest::MemorySection& section, NameRanks& ranks,
               std::vector<uint32_t> columnFirsts = {})
      : firsts_(std::move(columnFirsts)) {
    std::vector<vntest::SuffixEntry> entries(section.Count());
    section.Read(0, section.Count(), entries.data());
    std::vector<uint64_t> keys;
    for (const auto& e : entries)
      keys.push_back(fmt::EntryKey(e.nameId, e.bytePos, ranks.RankOf(e.nameId)));
    tree.keys[0] = static_cast<uint32_t>(keys.size());
    levels_.push_back({});
    others_.push_back({});
    size_t span = 1;
    for (size_t count = keys.size(); count > 0 && (tree.levels == 0 || count > 1);) {
      span *= fmt::kFanout;
      std::vector<uint64_t> above, other;
      for (size_t i = 0; i < keys.size(); i += span) {
        const auto end =
            keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), i + span));
        const uint64_t least =
            *std::min_element(keys.begin() + static_cast<std::ptrdiff_t>(i), end);
        uint64_t o = fmt::kNoOtherKey;
        for (auto k = keys.begin() + static_cast<std::ptrdiff_t>(i); k != end; ++k)
          if (ColumnOf(*k) != ColumnOf(least)) o = std::min(o, *k);
        above.push_back(least);
        other.push_back(o);
      }
      ++tree.levels;
      tree.keys[tree.levels] = static_cast<uint32_t>(above.size());
      if (!firsts_.empty()) tree.others[tree.levels] = 1;  // any offset: they are held
      levels_.push_back(above);
      others_.push_back(other);
      count = above.size();
    }
  }
  bool ReadKeys(const MinimaTree& t, uint32_t level, uint32_t first, uint32_t count,
                uint64_t* out) override {
    ++reads;
    if (level == 0 || level > t.levels || first + count > levels_[level].size()) return false;
    std::copy(levels_[level].begin() + first, levels_[level].begin() + first + count, out);
    return true;
  }
  bool ReadOthers(const MinimaTree& t, uint32_t level, uint32_t first, uint32_t count,
                  uint64_t* out) override {
    if (firsts_.empty() || level == 0 || level > t.levels || first + count > others_[level].size())
      return false;
    std::copy(others_[level].begin() + first, others_[level].begin() + first + count, out);
    return true;
  }
  const std::vector<uint32_t>& Firsts() const { return firsts_; }
  MinimaTree tree;
  int reads = 0;

 private:
  // Brute force: the last column whose first id is not above the key's.
  uint32_t ColumnOf(uint64_t key) const {
    uint32_t c = 0;
    for (uint32_t i = 0; i < firsts_.size(); ++i)
      if (firsts_[i] <= fmt::KeyNameId(key)) c = i;
    return c;
  }
  std::vector<uint32_t> firsts_;
  std::vector<std::vector<uint64_t>> levels_, others_;
};

// The brute-force page: the first `limit` allowed names holding `key`.
IdArray BrutePage(const std::vector<std::string>& texts, const std::vector<uint32_t>& ranks,
                  const std::string& key, uint32_t lo, uint32_t hi, uint32_t limit) {
  std::vector<std::tuple<int, uint32_t, uint32_t>> order;  // class, rank, id
  for (uint32_t id = lo; id < hi && id < texts.size(); ++id) {
    const std::string& t = texts[id];
    int cls = -1;
    if (t == key) {
      cls = 0;
    } else if (t.compare(0, key.size(), key) == 0) {
      cls = 1;
    } else if (t.find(key, 1) != std::string::npos) {
      cls = 2;
    }
    if (cls >= 0) order.emplace_back(cls, ranks[id], id);
  }
  std::sort(order.begin(), order.end());
  IdArray page;
  for (size_t i = 0; i < order.size() && i < limit; ++i) page.push_back(std::get<2>(order[i]));
  return page;
}

Query::Internal::FeatureRangeList Ranges(uint32_t lo, uint32_t hi) {
  Query::Internal::FeatureRangeList list;
  const Query::Internal::FeatureRange r{static_cast<int32_t>(lo), static_cast<int32_t>(hi)};
  list.AssignRanges(&r, 1);
  return list;
}

// The brute-force page over the ids of several ranges.
IdArray BrutePage(const std::vector<std::string>& texts, const std::vector<uint32_t>& ranks,
                  const std::string& key, const std::vector<std::pair<uint32_t, uint32_t>>& allowed,
                  uint32_t limit) {
  std::vector<std::tuple<int, uint32_t, uint32_t>> order;  // class, rank, id
  for (const auto& a : allowed) {
    const IdArray part = BrutePage(texts, ranks, key, a.first, a.second, UINT32_MAX);
    for (uint32_t id : part) {
      const std::string& t = texts[id];
      order.emplace_back(t == key ? 0 : t.compare(0, key.size(), key) == 0 ? 1 : 2, ranks[id], id);
    }
  }
  std::sort(order.begin(), order.end());
  IdArray page;
  for (size_t i = 0; i < order.size() && i < limit; ++i) page.push_back(std::get<2>(order[i]));
  return page;
}

struct Fixture {
  std::vector<std::string> texts;
  std::vector<uint32_t> ranks;
};

// Texts over three letters, so short keywords match many names in every
// class; ranks with many ties, so ids decide.
Fixture MakeFixture(uint32_t names, uint32_t seed) {
  std::mt19937 random(seed);
  Fixture f;
  for (uint32_t id = 0; id < names; ++id) {
    std::string t;
    const int n = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < n; ++i) t.push_back(static_cast<char>('A' + random() % 3));
    f.texts.push_back(t);
    f.ranks.push_back(static_cast<uint32_t>(random() % 4));
  }
  return f;
}

TEST(PageOrder, ReadWholeAndWalkedGiveTheBruteForcePage) {
  const Fixture f = MakeFixture(1500, 7);
  vntest::MemoryNames names(f.texts);
  vntest::MemorySection section(names, 2);
  TableRanks ranks(f.ranks);
  MemoryMinima minima(section, ranks);
  ASSERT_GE(minima.tree.levels, 2u);  // runs of runs are walked too
  KeyedSectionSearch::SearchContextEx context{&names, &section};
  const struct { uint32_t lo, hi; } allowed[] = {{0, 1500}, {200, 900}, {1400, 1500}};
  for (const std::string key : {"A", "B", "AB", "CA", "ABC", "AAAA", "CCCCCC", "ABCABCA"}) {
    for (const auto& a : allowed) {
      for (uint32_t limit : {1u, 10u, 50u, 200u, 5000u}) {
        SCOPED_TRACE(key + " ids " + std::to_string(a.lo) + ".." + std::to_string(a.hi) +
                     " limit " + std::to_string(limit));
        const Query::Internal::FeatureRangeList list = Ranges(a.lo, a.hi);
        const vntest::SectionSearch::FilterContext filter{&list, nullptr};
        const IdArray expected = BrutePage(f.texts, f.ranks, key, a.lo, a.hi, limit);
        const std::string bytes = vntest::Bytes(vntest::Wide(key));
        const auto* k = reinterpret_cast<const uint8_t*>(bytes.data());

        ClassedNames whole;
        std::vector<uint32_t> inside;
        ASSERT_TRUE(PageOrder::ClassifyRange(context, k, static_cast<uint32_t>(bytes.size()),
                                             filter, whole, inside));
        for (uint32_t id : inside) ASSERT_TRUE(whole.Offer(id, MatchClass::kInside));
        IdArray page;
        whole.FirstInOrder(&ranks, limit, page);
        EXPECT_EQ(page, expected) << "read whole";

        uint32_t begin = 0, at = 0, end = 0;
        ASSERT_TRUE(
            PageOrder::KeyRange(context, k, static_cast<uint32_t>(bytes.size()), begin, at, end));
        PageWalk walk(minima, &ranks, filter);
        ASSERT_TRUE(walk.AddRange(&section, minima.tree, begin, at, end));
        ClassedNames walked;
        ASSERT_EQ(walk.Take(limit, 1u << 20, walked), PageWalk::Outcome::kDone);
        walked.FirstInOrder(&ranks, limit, page);
        EXPECT_EQ(page, expected) << "walked";
      }
    }
  }
}

// Names of three columns, the first of them (the smallest ids) short
// texts of rank 0 that lead every run: a walk restricted to some columns,
// or to part of one, gives the brute-force page and opens fewer runs than
// one that does not know the columns.
TEST(PageOrder, AWalkOfSomeColumnsGivesTheBruteForcePage) {
  Fixture f = MakeFixture(3000, 13);
  const std::vector<uint32_t> firsts = {0, 1200, 2100};
  for (uint32_t id = 0; id < 1200; ++id) {
    f.texts[id] = f.texts[id].substr(0, 2);
    f.ranks[id] = 0;
  }
  vntest::MemoryNames names(f.texts);
  vntest::MemorySection section(names, 2);
  TableRanks ranks(f.ranks);
  MemoryMinima plain(section, ranks), byColumn(section, ranks, firsts);
  ASSERT_GE(byColumn.tree.levels, 3u);
  KeyedSectionSearch::SearchContextEx context{&names, &section};
  using Allowed = std::vector<std::pair<uint32_t, uint32_t>>;
  const struct {
    const char* what;
    Allowed allowed;
  } cases[] = {
      {"the second column", {{1200, 2100}}},
      {"the last column", {{2100, 3000}}},
      {"part of the second column", {{1500, 1700}}},
      {"parts of the first and last columns", {{100, 300}, {2500, 2600}}},
      {"the second and last columns", {{1200, 3000}}},
      {"every column", {{0, 3000}}},
  };
  int fewerOpened = 0;
  for (const auto& c : cases) {
    std::vector<Query::Internal::FeatureRange> pairs;
    for (const auto& a : c.allowed)
      pairs.push_back({static_cast<int32_t>(a.first), static_cast<int32_t>(a.second)});
    Query::Internal::FeatureRangeList list;
    ASSERT_TRUE(list.AssignRanges(pairs.data(), static_cast<uint32_t>(pairs.size())));
    Query::Internal::AdmittedColumns columns;
    ASSERT_TRUE(columns.Assign(firsts, list));
    EXPECT_EQ(c.allowed.front().first != 0 || c.allowed.size() > 1, columns.ExcludesAny())
        << c.what;
    const vntest::SectionSearch::FilterContext filter{&list, nullptr};
    for (const std::string key : {"A", "B", "AB", "CA", "ABC"}) {
      for (uint32_t limit : {1u, 10u, 50u, 200u}) {
        SCOPED_TRACE(std::string(c.what) + ", " + key + ", limit " + std::to_string(limit));
        const IdArray expected = BrutePage(f.texts, f.ranks, key, c.allowed, limit);
        const std::string bytes = vntest::Bytes(vntest::Wide(key));
        const auto* k = reinterpret_cast<const uint8_t*>(bytes.data());
        uint32_t begin = 0, at = 0, end = 0;
        ASSERT_TRUE(
            PageOrder::KeyRange(context, k, static_cast<uint32_t>(bytes.size()), begin, at, end));
        int opened[2] = {};
        for (int known = 0; known < 2; ++known) {
          MemoryMinima& minima = known ? byColumn : plain;
          PageWalk walk(minima, &ranks, filter, known ? &columns : nullptr);
          ASSERT_TRUE(walk.AddRange(&section, minima.tree, begin, at, end));
          const int before = section.blockReads;
          ClassedNames walked;
          ASSERT_EQ(walk.Take(limit, 1u << 20, walked), PageWalk::Outcome::kDone);
          opened[known] = section.blockReads - before;
          IdArray page;
          walked.FirstInOrder(&ranks, limit, page);
          EXPECT_EQ(page, expected) << (known ? "columns known" : "columns unknown");
        }
        EXPECT_LE(opened[1], opened[0]);
        fewerOpened += opened[1] < opened[0];
      }
    }
  }
  EXPECT_GT(fewerOpened, 0) << "the walk knowing the columns never opened fewer runs";
}

TEST(PageOrder, AWalkGivesUpAfterItsPassLimit) {
  const Fixture f = MakeFixture(600, 11);
  vntest::MemoryNames names(f.texts);
  vntest::MemorySection section(names, 2);
  TableRanks ranks(f.ranks);
  MemoryMinima minima(section, ranks);
  KeyedSectionSearch::SearchContextEx context{&names, &section};
  // A few names of many: the walk passes over the others on its way.
  const Query::Internal::FeatureRangeList few = Ranges(570, 600);
  const vntest::SectionSearch::FilterContext filter{&few, nullptr};
  const std::string bytes = vntest::Bytes(vntest::Wide("A"));
  const auto* k = reinterpret_cast<const uint8_t*>(bytes.data());
  uint32_t begin = 0, at = 0, end = 0;
  ASSERT_TRUE(PageOrder::KeyRange(context, k, 2, begin, at, end));
  const IdArray expected = BrutePage(f.texts, f.ranks, "A", 570, 600, 5);
  ASSERT_EQ(expected.size(), 5u);
  for (const auto& c : {std::make_pair(1u << 20, PageWalk::Outcome::kDone),
                        std::make_pair(0u, PageWalk::Outcome::kTooManyPassed)}) {
    PageWalk walk(minima, &ranks, filter);
    ASSERT_TRUE(walk.AddRange(&section, minima.tree, begin, at, end));
    ClassedNames walked;
    ASSERT_EQ(walk.Take(5, c.first, walked), c.second) << "pass limit " << c.first;
    if (c.second != PageWalk::Outcome::kDone) continue;
    IdArray page;
    walked.FirstInOrder(&ranks, 5, page);
    EXPECT_EQ(page, expected);
  }
}

TEST(PageOrder, ANameTakesItsBestClass) {
  ClassedNames names;
  ASSERT_TRUE(names.Offer(4, MatchClass::kApart));
  ASSERT_TRUE(names.Offer(4, MatchClass::kStart));
  ASSERT_TRUE(names.Offer(4, MatchClass::kInside));
  ASSERT_TRUE(names.Offer(2, MatchClass::kInside));
  ASSERT_TRUE(names.Offer(9, MatchClass::kWhole));
  EXPECT_EQ(names.Count(), 3u);
  IdArray page;
  names.FirstInOrder(nullptr, 10, page);  // no ranks: class, then id
  EXPECT_EQ(page, (IdArray{9, 4, 2}));
  names.Clear();
  EXPECT_EQ(names.Count(), 0u);
  EXPECT_FALSE(names.Holds(4));
}

// Many names over rounds of one ClassedNames (Clear between them, the same
// ids each round with other classes): ids spread thinly over a wide range,
// so that the hash table grows and stays; ids packed in a narrow range, so
// that it moves to a byte per id; packed ids then wide ones, so that it
// moves back. Each round against a brute-force best class per id.
TEST(PageOrder, ManyNamesOverRoundsKeepTheirBestClass) {
  struct Case {
    const char* what;
    uint32_t idRange;     // of the first half of the offers
    uint32_t laterRange;  // of the second half
    uint32_t offers;
  };
  const Case cases[] = {
      {"few in a wide range", 50000000, 50000000, 3000},
      {"many in a wide range", 4000000000u, 4000000000u, 200000},
      {"many in a narrow range", 12000, 12000, 40000},
      {"small ids only", 40, 40, 100},
      {"packed then wide", 3000, 400000000, 6000},
  };
  std::mt19937 classes(7);
  ClassedNames names;
  for (const Case& c : cases) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(c.what);
      names.Clear();
      std::map<uint32_t, uint8_t> best;
      std::mt19937 ids(c.offers);
      std::uniform_int_distribution<uint32_t> first(0, c.idRange - 1), later(0, c.laterRange - 1),
          cls(0, 3);
      for (uint32_t i = 0; i < c.offers; ++i) {
        // Every fourth offer repeats an id met, often with another class.
        uint32_t n = i < c.offers / 2 ? first(ids) : later(ids);
        if (i % 4 == 3 && !best.empty()) n = best.begin()->first + i % 7;
        const uint8_t k = static_cast<uint8_t>(cls(classes));
        ASSERT_TRUE(names.Offer(n, static_cast<MatchClass>(k)));
        auto it = best.emplace(n, k).first;
        it->second = std::min(it->second, k);
      }
      ASSERT_EQ(names.Count(), best.size());
      std::vector<std::pair<uint8_t, uint32_t>> order;
      for (const auto& [n, k] : best) {
        order.emplace_back(k, n);
        ASSERT_TRUE(names.Holds(n)) << n;
        if (best.count(n + 1) == 0) {
          ASSERT_FALSE(names.Holds(n + 1)) << n + 1;
        }
      }
      std::sort(order.begin(), order.end());
      IdArray expected;
      for (size_t i = 0; i < order.size() && i < 500; ++i) expected.push_back(order[i].second);
      IdArray page;
      names.FirstInOrder(nullptr, 500, page);  // no ranks: class, then id
      EXPECT_EQ(page, expected);
    }
  }
  names.Clear();
  EXPECT_EQ(names.Count(), 0u);
  EXPECT_FALSE(names.Holds(0));
}

}  // namespace
