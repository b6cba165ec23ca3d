// The character postings reader against a brute-force walk of the texts it
// was encoded from: the terms must begin in order, each after the start of
// the one before.
#include "sfx/char_postings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sfx/char_postings_format.h"
#include "sfx/suffix_index_format.h"
#include "tests/support/file_bytes.h"
#include "tests/support/refusal.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::Internal::CharPostings;
using Query::Internal::FeatureRange;
using Query::Internal::FeatureRangeList;
namespace fmt = Query::Internal::CharPostingsFormat;

// A stand-in suffix index: a header and one empty section record.
std::string SuffixIndexBytes(char tag) {
  std::string b(Query::Internal::SuffixIndexFormat::kHeaderSize + 16, '\0');
  vntest::PutU32At(b, 0, 1);
  vntest::PutU32At(b, 4, 296);
  b[40] = tag;
  return b;
}

// The postings of `texts` (name id = index), in the file's layout.
std::string PostingsBytes(const std::vector<std::u16string>& texts, uint64_t size, uint64_t stamp) {
  std::map<char16_t, std::vector<uint32_t>> runs;
  for (uint32_t id = 0; id < texts.size(); ++id)
    for (uint32_t p = 0; p < texts[id].size() && p < 256; ++p)
      runs[texts[id][p]].push_back(id << 8 | p);
  std::string b;
  b.append(fmt::kMagic, 4);
  vntest::AppendU32(b, fmt::kVersion);
  vntest::AppendU32(b, static_cast<uint32_t>(size));
  vntest::AppendU32(b, static_cast<uint32_t>(size >> 32));
  vntest::AppendU32(b, static_cast<uint32_t>(stamp));
  vntest::AppendU32(b, static_cast<uint32_t>(stamp >> 32));
  vntest::AppendU32(b, static_cast<uint32_t>(texts.size()));
  vntest::AppendU32(b, static_cast<uint32_t>(runs.size()));
  vntest::AppendU32(b, fmt::kHeaderSize);
  vntest::AppendU32(b, static_cast<uint32_t>(fmt::kHeaderSize + 12 * runs.size()));
  vntest::AppendU32(b, 0);
  vntest::AppendU32(b, 0);
  uint32_t first = 0;
  for (const auto& r : runs) {
    vntest::AppendU16(b, r.first);
    vntest::AppendU16(b, 0);
    vntest::AppendU32(b, first);
    vntest::AppendU32(b, static_cast<uint32_t>(r.second.size()));
    first += static_cast<uint32_t>(r.second.size());
  }
  for (const auto& r : runs)
    for (uint32_t posting : r.second) vntest::AppendU32(b, posting);
  return b;
}

// Whether `text` (cut at 256 units) holds the terms in order.
bool Holds(const std::u16string& full, const std::vector<std::u16string>& terms) {
  const std::u16string text = full.substr(0, 256);
  long after = -1;
  for (const std::u16string& t : terms) {
    size_t at = text.find(t, static_cast<size_t>(after + 1));
    if (at == std::u16string::npos) return false;
    after = static_cast<long>(at);
  }
  return true;
}

class CharPostingsTest : public ::testing::Test {
 protected:
  void Write(const std::vector<std::u16string>& texts, char index = 'a') {
    texts_ = texts;
    // Written aside and renamed into place, as an index directory is
    // replaced: a reader of the old file keeps it.
    ASSERT_TRUE(vntest::WriteFile(dir_.File("new"), SuffixIndexBytes(index)));
    ASSERT_EQ(0, std::rename(dir_.File("new").c_str(), dir_.File("ZW_sfx.idx").c_str()));
    uint64_t size = 0, stamp = 0;
    ASSERT_TRUE(Query::Internal::SuffixIndexStamp(dir_.File("ZW_sfx.idx").c_str(), size, stamp));
    ASSERT_TRUE(vntest::WriteFile(dir_.File("ZW_chr.idx"), PostingsBytes(texts, size, stamp)));
    ASSERT_TRUE(Open());
  }
  bool Open() {
    return postings_.Open(dir_.File("ZW_chr.idx").c_str(), dir_.File("ZW_sfx.idx").c_str()).ok();
  }
  std::vector<uint32_t> Expected(const std::vector<std::u16string>& terms,
                                 const std::vector<FeatureRange>& ranges, uint32_t cap) const {
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < texts_.size() && ids.size() < cap; ++id) {
      const bool allowed = std::any_of(ranges.begin(), ranges.end(), [id](const FeatureRange& r) {
        return r.start <= static_cast<int64_t>(id) && static_cast<int64_t>(id) < r.end;
      });
      if (allowed && Holds(texts_[id], terms)) ids.push_back(id);
    }
    return ids;
  }
  std::vector<uint32_t> Collect(const std::vector<std::u16string>& terms,
                                const std::vector<FeatureRange>& ranges, uint32_t cap,
                                const std::vector<uint32_t>* within = nullptr) {
    FeatureRangeList list;
    EXPECT_TRUE(list.AssignRanges(ranges.data(), static_cast<uint32_t>(ranges.size())));
    Query::Internal::Base::IdArray ids, names;
    if (within != nullptr) names.assign(within->begin(), within->end());
    EXPECT_TRUE(postings_.Collect(terms, list, cap, ids, nullptr, within ? &names : nullptr));
    return std::vector<uint32_t>(ids.begin(), ids.end());
  }
  // The names that hold `terms` (in any allowed range, uncapped), and
  // besides them every name id below `count` with a chance of 1 in
  // `one`, sometimes one past the last name: what a keyword's count leaves
  // for the keywords that extend it, and more.
  std::vector<uint32_t> CanMatch(const std::vector<std::u16string>& terms, std::mt19937& random,
                                 uint32_t count, uint32_t one) const {
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < count; ++id)
      if ((id < texts_.size() && Holds(texts_[id], terms)) || random() % one == 0)
        ids.push_back(id);
    if (random() % 4 == 0) ids.push_back(count);
    return ids;
  }

  vntest::TempDir dir_;
  CharPostings postings_;
  std::vector<std::u16string> texts_;
};

TEST_F(CharPostingsTest, TermsBeginInOrderAsTheTextsSay) {
  Write({u"AB", u"BA", u"ABAB", u"CAB", u"A", u"", u"BBA", u"AAB", u"ABC"});
  const std::vector<FeatureRange> all = {{0, 100}};
  struct Case {
    std::vector<std::u16string> terms;
  } cases[] = {
      {{u"A", u"B"}},                        // BA does not hold it
      {{u"B", u"A"}},                        // BA, ABAB, BBA
      {{u"AB", u"B"}},                       // the B of AB begins after AB does: AB itself holds it
      {{u"A", u"A"}},                        // two starts of one unit
      {{u"AB", u"AB"}},                      // ABAB only
      {{u"B", u"B", u"A"}}, {{u"C", u"A"}},  // C before A: CAB only
      {{u"A", u"D"}},                        // a unit no text holds
      {{u"ABC", u"C"}},                      // the C of ABC begins after ABC: holds
  };
  for (const Case& c : cases) EXPECT_EQ(Collect(c.terms, all, 100), Expected(c.terms, all, 100));
}

TEST_F(CharPostingsTest, RandomTermsRangesAndCapsMatchTheBruteForce) {
  std::mt19937 random(7);
  std::vector<std::u16string> texts(400);
  for (std::u16string& t : texts) {
    const size_t n = random() % 12;
    for (size_t i = 0; i < n; ++i) t.push_back(static_cast<char16_t>(0x6751 + random() % 5));
  }
  Write(texts);
  for (int q = 0; q < 300; ++q) {
    std::vector<std::u16string> terms(1 + random() % 3);
    for (std::u16string& t : terms) {
      const size_t n = 1 + random() % 2;
      for (size_t i = 0; i < n; ++i) t.push_back(static_cast<char16_t>(0x6751 + random() % 5));
    }
    std::vector<FeatureRange> ranges;
    if (q % 3 == 0) {
      ranges = {{-5, 400}};
    } else {
      for (int r = 0; r < 3; ++r) {
        const int32_t start = static_cast<int32_t>(random() % 400);
        // possibly empty
        ranges.push_back({start, start + static_cast<int32_t>(random() % 60)});
      }
    }
    const uint32_t cap = q % 4 == 0 ? 3 : 1000;
    EXPECT_EQ(Collect(terms, ranges, cap), Expected(terms, ranges, cap)) << q;
    // Among the names that can match and a few more, as a keyword that
    // extends one counted before looks among that one's names: the same.
    const std::vector<uint32_t> within = CanMatch(terms, random, 400, 1 + random() % 20);
    EXPECT_EQ(Collect(terms, ranges, cap, &within), Expected(terms, ranges, cap)) << q;
  }
}

TEST_F(CharPostingsTest, RunsOfManyFileBlocksMatchTheBruteForce) {
  // Three units over 6000 names: each run spans several 4 KB blocks, so
  // skips land in blocks not read yet and walks cross block ends.
  std::mt19937 random(11);
  std::vector<std::u16string> texts(6000);
  for (std::u16string& t : texts) {
    const size_t n = 1 + random() % 6;
    for (size_t i = 0; i < n; ++i) t.push_back(static_cast<char16_t>(u'a' + random() % 3));
  }
  Write(texts);
  for (int q = 0; q < 60; ++q) {
    std::vector<std::u16string> terms(1 + random() % 3);
    for (std::u16string& t : terms)
      for (size_t i = 0, n = 1 + random() % 3; i < n; ++i)
        t.push_back(static_cast<char16_t>(u'a' + random() % 3));
    const int32_t start = static_cast<int32_t>(random() % 6000);
    const std::vector<FeatureRange> ranges = {{start, start + 50}, {start + 2000, start + 2600}};
    const uint32_t cap = q % 2 == 0 ? 100 : 5000;
    EXPECT_EQ(Collect(terms, ranges, cap), Expected(terms, ranges, cap)) << q;
    const std::vector<uint32_t> within = CanMatch(terms, random, 6000, 1 + random() % 300);
    EXPECT_EQ(Collect(terms, ranges, cap, &within), Expected(terms, ranges, cap)) << q;
  }
}

TEST_F(CharPostingsTest, PositionsPastTheTextLimitAreNotHeld) {
  // Units from position 256 on are not in the search text.
  std::u16string longText(255, u'x');
  longText += u"AB";  // A at 255, B at 256
  Write({longText, std::u16string(254, u'x') + u"AB"});
  const std::vector<FeatureRange> all = {{0, 2}};
  EXPECT_EQ(Collect({u"x", u"AB"}, all, 10), std::vector<uint32_t>{1});
  EXPECT_EQ(Collect({u"x", u"A"}, all, 10), (std::vector<uint32_t>{0, 1}));
}

TEST_F(CharPostingsTest, CapAtTheCountAndOneBelow) {
  Write({u"AB", u"AB", u"AB", u"BA"});
  const std::vector<FeatureRange> all = {{0, 4}};
  EXPECT_EQ(Collect({u"A", u"B"}, all, 3), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(Collect({u"A", u"B"}, all, 2), (std::vector<uint32_t>{0, 1}));
  EXPECT_TRUE(Collect({u"A", u"B"}, {}, 3).empty());
}

// Each refusal names the postings file, its kind and the header field at
// fault (the file's size for a cut header).
TEST_F(CharPostingsTest, PostingsOfAnotherIndexOrDamagedDoNotOpen) {
  using VnBase::StatusCode;
  const std::string path = dir_.File("ZW_chr.idx");
  const std::string index = dir_.File("ZW_sfx.idx");
  Write({u"AB"});
  // The suffix index rebuilt: another stamp.
  ASSERT_TRUE(vntest::WriteFile(index, SuffixIndexBytes('b')));
  EXPECT_TRUE(vntest::IsRefusal(postings_.Open(path.c_str(), index.c_str()), StatusCode::kCorrupt,
                                path, fmt::kSuffixIndexStampOffset));
  EXPECT_FALSE(postings_.IsOpen());
  Write({u"AB"});
  const std::string bytes = vntest::ReadAll(path);
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
    StatusCode code;
    uint64_t offset;
  } faults[] = {
      {"magic", 0, 0, StatusCode::kCorrupt, 0},
      {"version", 4, 2, StatusCode::kUnsupported, 4},
      {"another index's size", 8, 1, StatusCode::kCorrupt, 8},
      {"table past the end", 28, 1000, StatusCode::kCorrupt, 28},
      {"postings past the end", 36, 1000, StatusCode::kCorrupt, 36},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.what);
    std::string damaged = bytes;
    vntest::PutU32At(damaged, f.at, f.value);
    ASSERT_TRUE(vntest::WriteFile(path, damaged));
    EXPECT_TRUE(
        vntest::IsRefusal(postings_.Open(path.c_str(), index.c_str()), f.code, path, f.offset));
    EXPECT_FALSE(postings_.IsOpen());
  }
  for (size_t size : {size_t{0}, size_t{20}, size_t{fmt::kHeaderSize - 1}}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(vntest::WriteFile(path, bytes.substr(0, size)));
    EXPECT_TRUE(vntest::IsRefusal(postings_.Open(path.c_str(), index.c_str()), StatusCode::kCorrupt,
                                  path, size));
  }
  const std::string missing = dir_.File("missing");
  EXPECT_TRUE(vntest::IsRefusal(postings_.Open(missing.c_str(), index.c_str()),
                                StatusCode::kNotFound, missing, vntest::kNoOffset));
  // Without its suffix index the refusal names the index.
  const std::string noIndex = dir_.File("missing_sfx.idx");
  EXPECT_TRUE(vntest::IsRefusal(postings_.Open(path.c_str(), noIndex.c_str()),
                                StatusCode::kNotFound, noIndex, vntest::kNoOffset));
}

// Headers that disagree with themselves, the file's size, the ends of the
// table or the names the search has are refused at open, naming the field
// at fault; each limit is taken at the limit and refused one past it.
TEST_F(CharPostingsTest, AHeaderThatDisagreesIsRefused) {
  using VnBase::StatusCode;
  const std::string path = dir_.File("ZW_chr.idx");
  const std::string index = dir_.File("ZW_sfx.idx");
  // Units A, B, C: a table of 3 records at 48, 5 postings at 84.
  Write({u"AB", u"BA", u"C"});
  const std::string good = vntest::ReadAll(path);
  ASSERT_EQ(84u + 5 * 4, good.size());
  auto put = [](size_t at, uint32_t v) {
    return [at, v](std::string& b) { vntest::PutU32At(b, at, v); };
  };
  auto both = [](std::function<void(std::string&)> a, std::function<void(std::string&)> b) {
    return [a, b](std::string& x) {
      a(x);
      b(x);
    };
  };
  const uint64_t lastCount = 48 + 2 * 12 + 8;  // the count of record 2
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    uint64_t offset;  // kNoOffset: accepted
  } cases[] = {
      {"the table at 49", put(32, 49), 32},
      {"the table at 47, inside the header", put(32, 47), 32},
      {"the postings one past the table's end", put(36, 85), 36},
      {"the postings one before the table's end", put(36, 83), 36},
      {"one character", put(28, 1), 36},
      {"one character, the postings after it", both(put(28, 1), put(36, 60)), 48 + 8},
      {"two characters, the postings after them", both(put(28, 2), put(36, 72)), 48 + 12 + 8},
      {"four characters for two postings", both(put(28, 4), put(36, 96)), 28},
      {"65537 characters", both(put(28, 65537), put(36, 48 + 12 * 65537)), 28},
      {"the table past the end", put(28, 100), 28},
      {"a byte appended: a posting cut short", [](std::string& b) { b.push_back('\0'); },
       good.size()},
      {"a byte cut: a posting cut short", [](std::string& b) { b.pop_back(); }, good.size() - 4},
      {"a posting appended", [](std::string& b) { vntest::AppendU32(b, 3u << 8); }, lastCount},
      {"a posting cut", [](std::string& b) { b.resize(b.size() - 4); }, lastCount},
      {"the first run at posting 1", put(48 + 4, 1), 48 + 4},
      {"the last run one shorter", put(lastCount, 0), lastCount},
      {"reserved bytes at 40", put(40, 1), 40},
      {"reserved bytes at 44", put(44, 1), 40},
      {"no names for the postings", put(24, 0), 24},
      {"2^24 + 1 names", put(24, (1u << 24) + 1), 24},
      {"2^24 names", put(24, 1u << 24), vntest::kNoOffset},
      {"one name for the five postings", put(24, 1), vntest::kNoOffset},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = good;
    c.damage(damaged);
    ASSERT_TRUE(vntest::WriteFile(path, damaged));
    const VnBase::Status status = postings_.Open(path.c_str(), index.c_str());
    if (c.offset == vntest::kNoOffset) {
      EXPECT_TRUE(status.ok()) << status.ToString();
      continue;
    }
    EXPECT_TRUE(vntest::IsRefusal(status, StatusCode::kCorrupt, path, c.offset));
    EXPECT_FALSE(postings_.IsOpen());
    Query::Internal::Base::IdArray ids;
    FeatureRangeList list;
    const FeatureRange all{0, 3};
    ASSERT_TRUE(list.AssignRanges(&all, 1));
    EXPECT_FALSE(postings_.Collect({u"A"}, list, 10, ids));
  }
  // The names the search has: as many as the header says, not one more or
  // fewer.
  ASSERT_TRUE(vntest::WriteFile(path, good));
  EXPECT_TRUE(postings_.Open(path.c_str(), index.c_str(), 3).ok());
  for (int64_t names : {2, 4}) {
    SCOPED_TRACE(names);
    EXPECT_TRUE(vntest::IsRefusal(postings_.Open(path.c_str(), index.c_str(), names),
                                  StatusCode::kCorrupt, path, fmt::kNameCountOffset));
  }
}

TEST_F(CharPostingsTest, NoPostingsOpenAndFindNothing) {
  Write({u"", u""});
  EXPECT_TRUE(Collect({u"A"}, {{0, 2}}, 10).empty());
  std::string b = vntest::ReadAll(dir_.File("ZW_chr.idx"));
  vntest::PutU32At(b, fmt::kCharacterCountOffset, 1);
  vntest::PutU32At(b, fmt::kPostingsOffsetOffset, fmt::kHeaderSize + 12);
  b.append(12, '\0');
  ASSERT_TRUE(vntest::WriteFile(dir_.File("ZW_chr.idx"), b));
  EXPECT_TRUE(vntest::IsRefusal(
      postings_.Open(dir_.File("ZW_chr.idx").c_str(), dir_.File("ZW_sfx.idx").c_str()),
      VnBase::StatusCode::kCorrupt, dir_.File("ZW_chr.idx"), fmt::kCharacterCountOffset));
}

TEST_F(CharPostingsTest, EverySixteenBitUnitIsATableAtItsLimit) {
  // 65536 units, one record each: the most a table holds.
  std::vector<std::u16string> texts(256);
  for (uint32_t u = 0; u < 0x10000; ++u) texts[u >> 8].push_back(static_cast<char16_t>(u));
  Write(texts);
  const std::vector<FeatureRange> all = {{0, 256}};
  for (const std::vector<std::u16string>& terms :
       std::vector<std::vector<std::u16string>>{{{u'\0'}}, {u"\xFFFF"}, {u"\x1234\x1235"}}) {
    EXPECT_EQ(Collect(terms, all, 10), Expected(terms, all, 10));
  }
  // 256 positions of each of the 256 names: as many postings as the names
  // hold, and one name fewer cannot hold them.
  std::string b = vntest::ReadAll(dir_.File("ZW_chr.idx"));
  vntest::PutU32At(b, fmt::kNameCountOffset, 255);
  ASSERT_TRUE(vntest::WriteFile(dir_.File("ZW_chr.idx"), b));
  EXPECT_TRUE(vntest::IsRefusal(
      postings_.Open(dir_.File("ZW_chr.idx").c_str(), dir_.File("ZW_sfx.idx").c_str()),
      VnBase::StatusCode::kCorrupt, dir_.File("ZW_chr.idx"), fmt::kNameCountOffset));
}

TEST_F(CharPostingsTest, AnOpenIndexIsJudgedByItsOwnBytesNotItsPath) {
  Write({u"AB"}, 'a');
  Query::Utility::FileDataReader old;
  ASSERT_TRUE(old.Open(dir_.File("ZW_sfx.idx").c_str()).ok());
  EXPECT_TRUE(postings_.Open(dir_.File("ZW_chr.idx").c_str(), old).ok());
  // The directory's files replaced while the search still reads the old
  // index: the new postings are not the old index's.
  Write({u"BA"}, 'b');
  EXPECT_FALSE(postings_.Open(dir_.File("ZW_chr.idx").c_str(), old).ok());
  EXPECT_TRUE(Open());
}

TEST_F(CharPostingsTest, ARunPastThePostingsFailsTheCollect) {
  Write({u"AB", u"AB"});
  std::string bytes = vntest::ReadAll(dir_.File("ZW_chr.idx"));
  vntest::PutU32At(bytes, fmt::kHeaderSize + 8, 1000);  // the count of "A"
  ASSERT_TRUE(vntest::WriteFile(dir_.File("ZW_chr.idx"), bytes));
  ASSERT_TRUE(Open());
  FeatureRangeList list;
  const FeatureRange all{0, 2};
  ASSERT_TRUE(list.AssignRanges(&all, 1));
  Query::Internal::Base::IdArray ids;
  EXPECT_FALSE(postings_.Collect({u"A", u"B"}, list, 10, ids));
}

}  // namespace

// The stamp of bytes handed over in pieces of every size equals the stamp
// of all of them at once (the suffix index's identity is taken so).
TEST(StampStream, PiecesOfAnySizeGiveTheStampOfTheWhole) {
  namespace cp = Query::Internal::CharPostingsFormat;
  std::vector<uint8_t> bytes(203);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  for (size_t length : {0u, 1u, 7u, 8u, 9u, 64u, 203u}) {
    const uint64_t whole = cp::Stamp(bytes.data(), length);
    for (size_t piece : {1u, 3u, 7u, 8u, 13u, 200u}) {
      cp::StampStream s;
      for (size_t at = 0; at < length; at += piece)
        s.Add(bytes.data() + at, std::min(piece, length - at));
      EXPECT_EQ(whole, s.Finish()) << length << " in pieces of " << piece;
    }
  }
}
