// The range keys of a suffix index against a scan of its sorted suffixes:
// every child of a prefix the pad holds (by depth or by count) is a key
// with its exact range, and with its runs when it is not held itself; any
// keyword finds its longest key. Damaged headers are refused at open, and
// a damaged value answers nothing rather than a range past the section.
#include "sfx/range_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "indexer/page_minima_writer.h"
#include "indexer/range_keys_writer.h"
#include "indexer/suffix_index_writer.h"
#include "sfx/range_keys_format.h"
#include "sfx/suffix_index_stamp.h"
#include "tests/support/fake_query_data_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/refusal.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::Internal::RangeKeyRun;
using Query::Internal::RangeKeys;
using VnBase::StatusCode;
namespace fmt = Query::Internal::RangeKeysFormat;

// These are small so that 160 short names reach each case. A two-letter prefix with at most 5
// entries is a key with runs, one with 6 or 7 is a key without runs, and one with 8 or more is
// left to the section's own directory.
constexpr uint32_t kDepth = 1, kThreshold = 5, kKeyDepth = 2, kMinKeyCount = 8, kMinParent = 2;

// What the scan expects of a key.
struct Expected {
  // Half-open positions among the section's sorted suffixes: end is one past the last suffix that
  // begins with the key.
  uint32_t begin, end;
  bool runs;                            // recorded (the key is not held)
  std::map<char16_t, uint32_t> counts;  // its followers' entries
};

class RangeKeysTest : public ::testing::Test {
 protected:
  // The order matters: the suffix index is written first, its size and stamp are then read from
  // the finished file, and the range keys are written last because they carry both. Rewriting the
  // index afterwards would leave the range keys describing another file.
  void SetUp() override {
    std::mt19937 random(11);
    for (uint32_t id = 0; id < 160; ++id) {
      std::string name;
      const uint32_t length = 1 + random() % 7;
      for (uint32_t k = 0; k < length; ++k) name.push_back("ABC"[random() % 3]);
      names_.push_back(name);
      source_.Set(id, "N", name);
    }
    index_ = dir_.File("X_sfx.idx");
    Indexer::SuffixIndexInput sx;
    sx.generator = {"CHN-hanzi-vordex", "N", ""};
    sx.areaCount = 3;
    sx.keyDepth = kKeyDepth;
    sx.minKeyCount = kMinKeyCount;
    // Area 0 lists all 160 names and area 2 the 54 whose id divides by 3, so the same key has
    // different ranges in the two sections.
    std::vector<uint32_t> all, some;
    for (uint32_t id = 0; id < names_.size(); ++id) {
      all.push_back(id);
      if (id % 3 == 0) some.push_back(id);
    }
    sx.sections = {{0, all}, {2, some}};  // area 1 has no section
    // Must mirror sx.sections, with an empty list in place of area 1, since Suffixes() rebuilds a
    // section from it by area number.
    members_ = {all, {}, some};
    ASSERT_TRUE(Indexer::WriteSuffixIndex(index_, sx, source_).ok());
    in_.generator = sx.generator;
    in_.nameCount = static_cast<uint32_t>(names_.size());
    in_.depth = kDepth;
    in_.threshold = kThreshold;
    // The same key depth and least count as given to the suffix index above. ExpectedKeys leaves
    // out the prefixes its directory holds by these two numbers, so they have to agree.
    in_.keyDepth = kKeyDepth;
    in_.minKeyCount = kMinKeyCount;
    in_.minParentEntries = kMinParent;
    ASSERT_TRUE(Query::Internal::SuffixIndexStamp(index_.c_str(), in_.suffixIndexSize,
                                                  in_.suffixIndexStamp));
    path_ = Query::Internal::RangeKeysPath(index_);
    ASSERT_EQ(dir_.File("X_rng.idx"), path_);
    ASSERT_TRUE(Write(path_, in_));
    // The undamaged bytes, from which the damage tests make their altered copies.
    good_ = vntest::ReadAll(path_);
    ASSERT_TRUE(indexFile_.Open(index_.c_str()).ok());
  }

  // Opens the suffix index afresh for each write and stops at the first step that fails. The file
  // is declared before the entries attached to it, so it is destroyed after them.
  bool Write(const std::string& path, const Indexer::RangeKeysInput& in) {
    Query::Utility::FileDataReader file;
    Indexer::SuffixIndexFileEntries entries;
    return file.Open(index_.c_str()).ok() && entries.Attach(file) &&
           Indexer::WriteRangeKeys(path, in, source_, entries).ok();
  }

  // The sorted suffixes of area `a`'s section.
  std::vector<std::string> Suffixes(uint32_t a) const {
    std::vector<std::string> s;
    for (uint32_t id : members_[a])
      for (size_t p = 0; p < names_[id].size(); ++p) s.push_back(names_[id].substr(p));
    std::sort(s.begin(), s.end());
    return s;
  }

  // The keys the scan expects in a section: every child of every held
  // prefix, but the held ones the section's directory holds.
  static std::map<std::string, Expected> ExpectedKeys(const std::vector<std::string>& suffixes) {
    // Finds the first suffix not less than p, then walks on while suffixes begin with p. This
    // needs the suffixes sorted; for a prefix nobody has, the two ends are equal.
    auto range = [&](const std::string& p) {
      auto lo = std::lower_bound(suffixes.begin(), suffixes.end(), p);
      auto hi = lo;
      while (hi != suffixes.end() && hi->compare(0, p.size(), p) == 0) ++hi;
      return std::make_pair(static_cast<uint32_t>(lo - suffixes.begin()),
                            static_cast<uint32_t>(hi - suffixes.begin()));
    };
    // Held by the pad, and with more than minParentEntries entries: its
    // children are keys.
    auto held = [&](const std::string& p) {
      // The empty prefix is always held. "A" is held from 3 entries on, by its depth; "AB" is
      // deeper than kDepth and needs more than 5, so at 5 entries it is not held and at 6 it is.
      const auto r = range(p);
      return (p.size() <= kDepth || r.second - r.first > kThreshold) &&
             (p.empty() || r.second - r.first > kMinParent);
    };
    // Collects the non-empty prefixes of the suffixes, which together are the distinct substrings
    // of the section's names.
    std::set<std::string> prefixes;
    for (const std::string& s : suffixes)
      for (size_t k = 1; k <= s.size(); ++k) prefixes.insert(s.substr(0, k));
    std::map<std::string, Expected> keys;
    for (const std::string& c : prefixes) {
      // A prefix is a key through its parent, the same text less its last character. For a single
      // letter the parent is the empty prefix, so single letters pass this test.
      if (!held(c.substr(0, c.size() - 1))) continue;
      const auto r = range(c);
      // The section's directory already holds these. With "AB" held at 9 entries the key is left
      // out; at 7 entries it is too rare for the directory and stays, without runs.
      if (held(c) && c.size() <= kKeyDepth && r.second - r.first >= kMinKeyCount) continue;
      Expected e{r.first, r.second, !held(c), {}};
      // A suffix equal to the key has no follower and is not counted. For "AB", "AB", "ABA", "ABC"
      // the range has four entries, but the counts are A 1 and C 1.
      for (uint32_t i = r.first; i < r.second; ++i)
        if (suffixes[i].size() > c.size()) ++e.counts[suffixes[i][c.size()]];
      keys[c] = e;
    }
    return keys;
  }

  // Two bytes a character, high byte first, so "A" becomes 00 41. Lengths passed to Lookup are
  // therefore twice the character count.
  static std::string Bytes(const std::string& ascii) {
    std::string b;
    for (char c : ascii) b += std::string(1, '\0') + c;
    return b;
  }

  // Declared before indexFile_ and so destroyed after it: the open index is closed while its
  // directory object still exists.
  vntest::TempDir dir_;
  vntest::FakeQueryDataReader source_;
  std::vector<std::string> names_;
  std::vector<std::vector<uint32_t>> members_;
  std::string index_, path_, good_;
  Indexer::RangeKeysInput in_;
  Query::Utility::FileDataReader indexFile_;
};

TEST_F(RangeKeysTest, EveryKeywordFindsItsLongestKeyWithItsExactRangeAndRuns) {
  RangeKeys keys;
  ASSERT_TRUE(keys.Open(path_.c_str(), indexFile_, 3).ok());
  for (uint32_t a : {0u, 2u}) {
    SCOPED_TRACE("area " + std::to_string(a));
    const std::vector<std::string> suffixes = Suffixes(a);
    const std::map<std::string, Expected> expected = ExpectedKeys(suffixes);
    // Guards against a vacuous pass, should the constants or the seed change so that hardly a key
    // is left.
    ASSERT_GT(expected.size(), 10u);
    size_t withRuns = 0;
    // Every prefix of every suffix, one character longer too.
    std::set<std::string> typed;
    for (const std::string& s : suffixes)
      for (size_t k = 1; k <= s.size(); ++k)
        for (const char* more : {"", "A", "C"}) typed.insert(s.substr(0, k) + more);
    for (const std::string& t : typed) {
      SCOPED_TRACE(t);
      // Tries each length rather than stopping at the first miss, because a key's own prefix may
      // be no key: "AB" can be left to the section's directory while its child "ABC" is one.
      size_t longest = 0;
      for (size_t k = 1; k <= t.size(); ++k)
        if (expected.count(t.substr(0, k)) != 0) longest = k;
      const std::string bytes = Bytes(t);
      // Both input and output: the keyword's bytes go in, and the bytes of the key found come out.
      // If "ABCA" finds "ABC", 8 becomes 6.
      uint32_t length = static_cast<uint32_t>(bytes.size()), begin = 0, end = 0;
      std::vector<RangeKeyRun> runs;
      bool hasRuns = false;
      const bool found = keys.Lookup(a, static_cast<uint32_t>(suffixes.size()),
                                     reinterpret_cast<const uint8_t*>(bytes.data()), length, begin,
                                     end, runs, hasRuns);
      // A keyword with no key among its prefixes must be reported as not found, and its outputs
      // are then not looked at.
      ASSERT_EQ(longest != 0, found);
      if (!found) continue;
      ASSERT_EQ(2 * longest, length);
      const Expected& e = expected.at(t.substr(0, longest));
      EXPECT_EQ(e.begin, begin);
      EXPECT_EQ(e.end, end);
      ASSERT_EQ(e.runs, hasRuns);
      if (!e.runs) continue;
      withRuns += !e.counts.empty();
      // Gathered by character, so the comparison does not depend on the order in which the runs
      // are returned.
      std::map<char16_t, uint32_t> got;
      for (const RangeKeyRun& r : runs) got[r.unit] = r.count;
      EXPECT_EQ(e.counts, got);
    }
    // At least one key with followers must have been compared, or the check of the runs would have
    // proved nothing.
    EXPECT_GT(withRuns, 0u);
  }
  // The record without a section holds no directory.
  uint32_t length = 2, begin = 0, end = 0;
  // Area 1 has a record but no section. Area 3, asked next, equals the section count and so lies
  // just past the last record; both must answer false.
  std::vector<RangeKeyRun> runs;
  bool hasRuns = false;
  EXPECT_FALSE(keys.Lookup(1, 0, reinterpret_cast<const uint8_t*>("\0A"), length, begin, end, runs,
                           hasRuns));
  EXPECT_FALSE(keys.Lookup(3, 0, reinterpret_cast<const uint8_t*>("\0A"), length, begin, end, runs,
                           hasRuns));
}

TEST_F(RangeKeysTest, DamagedHeadersAreRefused) {
  // Overwrites four bytes of a copy, leaving good_ intact, so each case has a single fault.
  auto with = [this](uint32_t at, uint32_t v) {
    std::string b = good_;
    vntest::PutU32At(b, at, v);
    return b;
  };
  // A cut file is expected to be refused at the offset where its bytes end, a bad field at the
  // offset where the field starts. The reserved bytes show the difference: the damage is at
  // kZeroOffset + 4, the refusal names kZeroOffset.
  const vntest::DamagedFile cases[] = {
      {"cut header", good_.substr(0, fmt::kHeaderSize - 1), StatusCode::kCorrupt,
       fmt::kHeaderSize - 1},
      {"magic", with(0, 0), StatusCode::kCorrupt, 0},
      {"version 2", with(4, 2), StatusCode::kUnsupported, 4},
      {"another index's size", with(8, 1), StatusCode::kCorrupt, 8},
      {"another index's stamp", with(16, 1), StatusCode::kCorrupt, 16},
      {"section count", with(fmt::kSectionCountOffset, 2), StatusCode::kCorrupt,
       fmt::kSectionCountOffset},
      {"table offset", with(fmt::kTableOffsetOffset, 56), StatusCode::kCorrupt,
       fmt::kTableOffsetOffset},
      {"table cut", good_.substr(0, fmt::kHeaderSize + 4), StatusCode::kCorrupt,
       fmt::kHeaderSize + 4},
      {"reserved bytes", with(fmt::kZeroOffset + 4, 1), StatusCode::kCorrupt, fmt::kZeroOffset},
  };
  for (const vntest::DamagedFile& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vntest::WriteFile(path_, c.bytes));
    RangeKeys keys;
    EXPECT_TRUE(
        vntest::IsRefusal(keys.Open(path_.c_str(), indexFile_, 3), c.code, path_, c.offset));
    // A refused file must also leave the object closed, not half open.
    EXPECT_FALSE(keys.IsOpen());
  }
}

TEST_F(RangeKeysTest, DamagedRecordsAndValuesAnswerNothing) {
  // The root section's first key (the directory's first value, after the
  // root node) and the last one of a file cut inside its directories.
  const uint32_t rootAt = vntest::U32At(good_, fmt::kHeaderSize);
  const uint32_t rootLength = vntest::U32At(good_, fmt::kHeaderSize + 4);
  ASSERT_GT(rootLength, 0u);
  const std::string key = Bytes("A");
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string pastEnd = good_;
  // A length equal to the whole file, counted from an offset above 0, must run past the end.
  vntest::PutU32At(pastEnd, fmt::kHeaderSize + 4, static_cast<uint32_t>(good_.size()));
  std::string noTag = good_;
  // The tag is the directory's first word, so zeroing four bytes at its offset removes it.
  vntest::PutU32At(noTag, rootAt, 0);
  const std::vector<Case> cases = {
      {"directory past the end", pastEnd},
      {"directory without a tag", noTag},
      {"cut inside the directories", good_.substr(0, rootAt + rootLength / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vntest::WriteFile(path_, c.bytes));
    RangeKeys keys;
    // Damage inside a directory may be noticed at open or at lookup. Either is accepted, as long
    // as no range comes back.
    if (!keys.Open(path_.c_str(), indexFile_, 3).ok()) continue;  // refused: as good
    uint32_t length = 2, begin = 0, end = 0;
    std::vector<RangeKeyRun> runs;
    bool hasRuns = false;
    EXPECT_FALSE(keys.Lookup(0, static_cast<uint32_t>(Suffixes(0).size()),
                             reinterpret_cast<const uint8_t*>(key.data()), length, begin, end, runs,
                             hasRuns));
  }
  // A range past the section's entries (as a smaller count tells).
  ASSERT_TRUE(vntest::WriteFile(path_, good_));
  RangeKeys keys;
  ASSERT_TRUE(keys.Open(path_.c_str(), indexFile_, 3).ok());
  // Seven letters are the longest a name can be. The keyword need not occur itself: Lookup falls
  // back to the longest key among its prefixes.
  const std::string typed = Bytes("CCCCCCC");
  uint32_t length = static_cast<uint32_t>(typed.size()), begin = 0, end = 0;
  std::vector<RangeKeyRun> runs;
  bool hasRuns = false;
  ASSERT_TRUE(keys.Lookup(0, static_cast<uint32_t>(Suffixes(0).size()),
                          reinterpret_cast<const uint8_t*>(typed.data()), length, begin, end, runs,
                          hasRuns));
  // Keeps end - 1 below from wrapping round to a huge count.
  ASSERT_GT(end, 0u);
  // The first lookup shortened length to that of the key it found, so it is set again before the
  // same keyword is asked anew.
  length = static_cast<uint32_t>(typed.size());
  // The count given is one less than the range's end. A key whose range ends at 500 in a section
  // said to have 499 entries must be refused, not cut short.
  EXPECT_FALSE(keys.Lookup(0, end - 1, reinterpret_cast<const uint8_t*>(typed.data()), length,
                           begin, end, runs, hasRuns));
}

TEST_F(RangeKeysTest, WithoutDeepKeywordsOnlyTheChildrenOfShortPrefixes) {
  // Threshold 0: a prefix is held by its length only, so the keys are
  // those of one and two characters the section's directory lacks.
  Indexer::RangeKeysInput in = in_;
  // Changed in a copy, so the generator, stamp and other settings still match the index.
  // ExpectedKeys works from kThreshold and cannot serve for this file; the test bounds the key
  // length instead.
  in.threshold = 0;
  ASSERT_TRUE(Write(path_, in));
  RangeKeys keys;
  ASSERT_TRUE(keys.Open(path_.c_str(), indexFile_, 3).ok());
  for (const std::string& t : {std::string("ABCABC"), std::string("CCC"), std::string("BA")}) {
    const std::string bytes = Bytes(t);
    uint32_t length = static_cast<uint32_t>(bytes.size()), begin = 0, end = 0;
    std::vector<RangeKeyRun> runs;
    bool hasRuns = false;
    if (keys.Lookup(0, static_cast<uint32_t>(Suffixes(0).size()),
                    reinterpret_cast<const uint8_t*>(bytes.data()), length, begin, end, runs,
                    hasRuns)) {
      // Held prefixes have at most kDepth = 1 character and their children one more, so a key is
      // at most 2 characters or 4 bytes. A keyword without a key passes too.
      EXPECT_LE(length, 2 * (kDepth + 1)) << t;
    }
  }
}

}  // namespace
