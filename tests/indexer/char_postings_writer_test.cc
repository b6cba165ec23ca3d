// The character postings writer: random name sets decoded and checked
// against a brute-force walk of their texts and against the root section
// the suffix index writer makes of the same names; the reader opens the
// file of an index as written and counts what the texts hold; names
// without a text left out as the suffix index leaves them; refusals, which
// write nothing.
#include "indexer/char_postings_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "indexer/suffix_index_writer.h"
#include "keyword/keyword_generator_config.h"
#include "mapdata/feature_range_list.h"
#include "sfx/char_postings.h"
#include "tests/support/fake_query_data_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using VnBase::StatusCode;

namespace {

using Indexer::CharPostingsInput;
using Indexer::CharPostingsResult;
using Indexer::WriteCharPostings;
using vntest::ReadAll;
using vntest::U16At;
using vntest::U32At;

using Runs = std::map<char16_t, std::vector<uint32_t>>;

uint64_t U64At(const std::string& b, size_t at) {
  return U32At(b, at) | uint64_t{U32At(b, at + 4)} << 32;
}

CharPostingsInput Input(const std::string& generator, uint32_t nameCount,
                        std::vector<uint32_t> ids) {
  CharPostingsInput in;
  in.suffixIndexSize = 0x0000000123456789ull;
  in.suffixIndexStamp = 0xFEDCBA9876543210ull;
  in.nameCount = nameCount;
  in.generator.name = generator;
  in.generator.attributeNames = "N";
  in.nameIds = std::move(ids);
  return in;
}

// Every position of the names' texts by unit, walked one by one; the
// names whose text was generated, and those whose text was not.
struct Walk {
  Runs runs;
  uint64_t postings = 0, names = 0, skipped = 0;
};

Walk BruteForce(Query::Internal::AttributeSource& source, const std::string& generator,
                std::vector<uint32_t> ids) {
  Query::Internal::KeywordGeneratorConfig registry;
  Query::Internal::KeywordGenerator* g = registry.FindGenerator(generator.c_str(), "N", "");
  EXPECT_NE(nullptr, g);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  Walk w;
  Query::Internal::Keyword k;
  for (uint32_t id : ids) {
    if (g->Generate(source, id, k, true) != 0) {
      ++w.skipped;
      continue;
    }
    ++w.names;
    for (uint32_t p = 0; p < k.length && p < Query::Internal::kKeywordCapacity; ++p) {
      w.runs[k.text[p]].push_back(id << 8 | p);
      ++w.postings;
    }
  }
  return w;
}

// The file decoded by its documented layout, every field checked against
// the input; its runs by unit.
Runs Decode(const std::string& b, const CharPostingsInput& in) {
  Runs runs;
  EXPECT_GE(b.size(), 48u);
  if (b.size() < 48) return runs;
  EXPECT_EQ("VNCP", b.substr(0, 4));
  EXPECT_EQ(1u, U32At(b, 4));
  EXPECT_EQ(in.suffixIndexSize, U64At(b, 8));
  EXPECT_EQ(in.suffixIndexStamp, U64At(b, 16));
  EXPECT_EQ(in.nameCount, U32At(b, 24));
  const uint32_t units = U32At(b, 28);
  EXPECT_EQ(48u, U32At(b, 32));
  EXPECT_EQ(48u + 12 * units, U32At(b, 36));
  EXPECT_EQ(0u, U64At(b, 40));
  const uint32_t postings = U32At(b, 36);
  EXPECT_EQ(0u, (b.size() - postings) % 4);
  uint32_t next = 0;
  for (uint32_t c = 0; c < units && 48 + 12 * (c + 1) <= b.size(); ++c) {
    const size_t at = 48 + 12 * c;
    const char16_t unit = U16At(b, at);
    if (c > 0) {
      EXPECT_LT(U16At(b, at - 12), unit) << "table ascending";
    }
    EXPECT_EQ(0u, U16At(b, at + 2));
    EXPECT_EQ(next, U32At(b, at + 4)) << "runs in table order";
    const uint32_t count = U32At(b, at + 8);
    EXPECT_NE(0u, count);
    for (uint32_t i = 0; i < count && postings + 4 * (next + i + 1) <= b.size(); ++i) {
      runs[unit].push_back(U32At(b, postings + 4 * (next + i)));
    }
    next += count;
  }
  EXPECT_EQ(postings + 4 * uint64_t{next}, b.size()) << "the runs cover the postings";
  return runs;
}

// The entries of the only section of a suffix index of one area, sorted.
std::vector<uint32_t> RootEntries(const std::string& b) {
  const uint32_t length = U32At(b, 296), offset = U32At(b, 300);
  std::vector<uint32_t> entries;
  for (uint32_t i = 0; i < length / 4; ++i) entries.push_back(U32At(b, offset + 4 * i));
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string RandomText(std::mt19937& rng) {
  static const char kLetters[] = "ABCaz D";
  std::string s(rng() % 9, 'A');
  for (char& c : s) c = kLetters[rng() % 7];
  return s;
}

// Random names over few letters (lower case, spaces, the longest text,
// names without the attribute, ids repeated and out of order): the file holds exactly the texts'
// positions by unit, in its documented layout, and they are the entries of the root section the
// suffix index writer makes of the same names.
TEST(CharPostingsWriterTest, RandomNameSetsMatchTheTextsAndTheRootSection) {
  std::mt19937 rng(23);
  for (const char* generator :
       {"CHN-hanzi-vordex", "CHN-hanzi-vordex-v2", "CHN-hanzi-fold-vordex"}) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(generator) + " round " + std::to_string(round));
      vntest::FakeQueryDataReader source;
      std::vector<uint32_t> ids;
      const uint32_t names = 1 + rng() % 60;
      for (uint32_t id = 0; id < names; ++id) {
        if (rng() % 8 != 0) source.Set(id, "N", RandomText(rng));
        if (rng() % 5 != 0) ids.push_back(id);
        if (rng() % 9 == 0) ids.push_back(id);
      }
      // The longest text a name converts to, and one too long to convert.
      source.Set(names, "N", std::string(255, 'C'));
      source.Set(names + 1, "N", std::string(300, 'C'));
      ids.push_back(names);
      ids.push_back(names + 1);
      std::shuffle(ids.begin(), ids.end(), rng);
      const CharPostingsInput in = Input(generator, names + 2 + rng() % 3, ids);
      vntest::TempDir dir;
      const std::string path = dir.File("ZW_chr.idx");
      const CharPostingsResult r = WriteCharPostings(path, in, source);
      ASSERT_TRUE(r.ok()) << r.status.message();
      EXPECT_EQ(StatusCode::kOk, r.status.code());
      const std::string bytes = ReadAll(path);
      EXPECT_EQ(bytes.size(), r.bytes);

      const Walk want = BruteForce(source, generator, ids);
      EXPECT_EQ(want.runs, Decode(bytes, in));
      EXPECT_EQ(want.runs.size(), r.totals.units);
      EXPECT_EQ(want.postings, r.totals.postings);
      EXPECT_EQ(want.names, r.totals.names);
      EXPECT_EQ(want.skipped, r.totals.namesSkipped);

      Indexer::SuffixIndexInput sx;
      sx.generator = in.generator;
      sx.areaCount = 1;
      sx.sections = {{0, ids}};
      const Indexer::SuffixIndexResult s =
          Indexer::WriteSuffixIndex(dir.File("ZW_sfx.idx"), sx, source);
      ASSERT_TRUE(s.ok()) << s.status.message();
      std::vector<uint32_t> all;
      for (const auto& run : want.runs) all.insert(all.end(), run.second.begin(), run.second.end());
      std::sort(all.begin(), all.end());
      EXPECT_EQ(RootEntries(ReadAll(dir.File("ZW_sfx.idx"))), all);
      EXPECT_EQ(s.totals.namesSkipped, r.totals.namesSkipped);
    }
  }
}

// Runs of thousands of postings (written in several pieces) are whole and
// in order, and the file has the bytes encoded in memory.
TEST(CharPostingsWriterTest, LongRunsAreWrittenWholeAndAsEncodedInMemory) {
  std::mt19937 rng(5);
  vntest::FakeQueryDataReader source;
  std::vector<uint32_t> ids;
  const uint32_t names = 400;
  for (uint32_t id = 0; id < names; ++id) {
    source.Set(id, "N", id % 3 == 0 ? RandomText(rng) : std::string(200 + id % 50, 'C'));
    ids.push_back(id);
  }
  const Walk want = BruteForce(source, "CHN-hanzi-vordex", ids);
  EXPECT_GT(want.postings, 50000u);
  // No limit, room for a third of the postings, for none: kept from the
  // first pass or made again in a second.
  for (uint64_t limit : {uint64_t{0}, want.postings * 2, uint64_t{1}}) {
    SCOPED_TRACE("memory " + std::to_string(limit));
    CharPostingsInput in = Input("CHN-hanzi-vordex", names, ids);
    in.memoryLimit = limit;
    vntest::TempDir dir;
    const CharPostingsResult r = WriteCharPostings(dir.File("ZW_chr.idx"), in, source);
    ASSERT_TRUE(r.ok()) << r.status.message();
    const std::string bytes = ReadAll(dir.File("ZW_chr.idx"));
    EXPECT_EQ(want.runs, Decode(bytes, in));
    EXPECT_EQ(want.postings, r.totals.postings);
    std::string encoded;
    ASSERT_TRUE(Indexer::EncodeCharPostings(in, source, &encoded, nullptr));
    EXPECT_TRUE(encoded == bytes);
  }
}

// The names of `texts` whose text holds the terms in order, each term
// beginning after the start of the one before, by brute force.
std::vector<uint32_t> NamesHolding(const std::vector<std::string>& texts,
                                   const std::vector<std::string>& terms, uint32_t cap) {
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < texts.size() && ids.size() < cap; ++id) {
    size_t from = 0;
    bool holds = true;
    for (const std::string& t : terms) {
      const size_t at = texts[id].find(t, from);
      if (at == std::string::npos) {
        holds = false;
        break;
      }
      from = at + 1;
    }
    if (holds) ids.push_back(id);
  }
  return ids;
}

// The postings of a suffix index as written (its size and stamp read from
// the file) open in the reader, which then counts exactly the names whose
// texts hold the terms; once the suffix index is written anew, the reader
// refuses them.
TEST(CharPostingsWriterTest, TheReaderOpensThemWithTheirIndexAndCountsWhatTheTextsHold) {
  std::mt19937 rng(9);
  vntest::FakeQueryDataReader source;
  std::vector<std::string> texts;
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < 120; ++id) {
    texts.push_back(RandomText(rng));
    for (char& c : texts.back()) c = c == 'a' ? 'A' : c == 'z' ? 'Z' : c;
    source.Set(id, "N", texts.back());
    ids.push_back(id);
  }
  vntest::TempDir dir;
  const std::string index = dir.File("ZW_sfx.idx"), path = dir.File("ZW_chr.idx");
  Indexer::SuffixIndexInput sx;
  sx.generator = {"CHN-hanzi-vordex", "N", ""};
  sx.areaCount = 1;
  sx.sections = {{0, ids}};
  ASSERT_TRUE(Indexer::WriteSuffixIndex(index, sx, source).ok());
  CharPostingsInput in = Input("CHN-hanzi-vordex", 120, ids);
  ASSERT_TRUE(
      Query::Internal::SuffixIndexStamp(index.c_str(), in.suffixIndexSize, in.suffixIndexStamp));
  ASSERT_TRUE(WriteCharPostings(path, in, source).ok());

  Query::Internal::CharPostings postings;
  ASSERT_TRUE(postings.Open(path.c_str(), index.c_str()).ok());
  Query::Internal::FeatureRangeList all;
  const Query::Internal::FeatureRange everything{0, 120};
  ASSERT_TRUE(all.AssignRanges(&everything, 1));
  const std::vector<std::vector<std::string>> cases = {
      {"A"}, {"AB"}, {"A", "B"}, {"C", "C"}, {"D", "A", "B"}, {"BA", "Z"}, {"Q"}, {"A", "Q"}};
  for (const auto& terms : cases) {
    for (uint32_t cap : {3u, 1000u}) {
      SCOPED_TRACE(::testing::PrintToString(terms) + " cap " + std::to_string(cap));
      std::vector<std::u16string> typed;
      for (const std::string& t : terms) typed.emplace_back(t.begin(), t.end());
      Query::Internal::Base::IdArray found;
      ASSERT_TRUE(postings.Collect(typed, all, cap, found));
      EXPECT_EQ(NamesHolding(texts, terms, cap), found);
    }
  }
  postings.Close();

  sx.sections = {{0, {ids.begin(), ids.begin() + 60}}};
  ASSERT_TRUE(Indexer::WriteSuffixIndex(index, sx, source).ok());
  EXPECT_FALSE(postings.Open(path.c_str(), index.c_str()).ok());
}

// A name whose text cannot be generated (the English generator finds no
// word in "..." and no attribute at all) is left out, as the suffix index
// leaves it out; one-letter words mark every position.
TEST(CharPostingsWriterTest, NamesWithoutTextAreLeftOutAsInTheSuffixIndex) {
  vntest::FakeQueryDataReader source;
  source.Set(0, "N", "x");
  source.Set(1, "N", "...");
  source.Set(3, "N", "Y");
  source.Set(4, "N", "x");
  const std::vector<uint32_t> ids = {4, 3, 2, 1, 0};
  const CharPostingsInput in = Input("CHN-eng-vordex", 5, ids);
  vntest::TempDir dir;
  const CharPostingsResult r = WriteCharPostings(dir.File("p.idx"), in, source);
  ASSERT_TRUE(r.ok()) << r.status.message();
  EXPECT_EQ(2u, r.totals.namesSkipped);
  EXPECT_EQ(3u, r.totals.names);
  const Runs want = {{u'X', {0x000, 0x400}}, {u'Y', {0x300}}};
  EXPECT_EQ(want, Decode(ReadAll(dir.File("p.idx")), in));
  EXPECT_EQ(want, BruteForce(source, "CHN-eng-vordex", ids).runs);

  Indexer::SuffixIndexInput sx;
  sx.generator = in.generator;
  sx.areaCount = 1;
  sx.sections = {{0, ids}};
  const Indexer::SuffixIndexResult s = Indexer::WriteSuffixIndex(dir.File("s.idx"), sx, source);
  ASSERT_TRUE(s.ok()) << s.status.message();
  EXPECT_EQ(s.totals.namesSkipped, r.totals.namesSkipped);
  EXPECT_EQ((std::vector<uint32_t>{0x000, 0x300, 0x400}), RootEntries(ReadAll(dir.File("s.idx"))));
}

// A text with a position that is not a suffix start, or input beyond the
// format, is refused and nothing is written: a file at the path keeps its
// bytes. Whether positions are marked is a matter of the texts: the same
// generators write the file when every position of every text is marked.
TEST(CharPostingsWriterTest, RefusesUnmarkedPositionsAndBadInputWritingNothing) {
  struct Case {
    const char* what;
    const char* generator;
    const char* attributes;
    const char* text;  // of name 1
    uint32_t nameCount;
    std::vector<uint32_t> ids;
    StatusCode code;
  } cases[] = {
      {"full pinyin inside a syllable",
       "CHN-pinyin-full-vordex",
       "N",
       "WenHua",
       3,
       {0, 1},
       StatusCode::kUnsupported},
      {"English after a word start",
       "CHN-eng-vordex",
       "N",
       "X Y",
       3,
       {0, 1},
       StatusCode::kUnsupported},
      {"telephone past the prefix",
       "CHN-tele-vordex",
       "N",
       "12345",
       3,
       {1},
       StatusCode::kUnsupported},
      {"a composite's separator",
       "CHN-hanzi-vordex-with-short-name",
       "N|S",
       "AB",
       3,
       {0, 1},
       StatusCode::kUnsupported},
      {"unknown generator", "CHN-HANZI-VORDEX", "N", "AB", 3, {0, 1}, StatusCode::kInvalidArgument},
      {"attribute name of 32 bytes",
       "CHN-hanzi-vordex",
       "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN",
       "AB",
       3,
       {0, 1},
       StatusCode::kInvalidArgument},
      {"id not below the name count",
       "CHN-hanzi-vordex",
       "N",
       "AB",
       2,
       {0, 1, 2},
       StatusCode::kInvalidArgument},
      {"id of 2^24",
       "CHN-hanzi-vordex",
       "N",
       "AB",
       1u << 24,
       {0, 1u << 24},
       StatusCode::kInvalidArgument},
      {"name count above 2^24",
       "CHN-hanzi-vordex",
       "N",
       "AB",
       (1u << 24) + 1,
       {0},
       StatusCode::kLimitExceeded},
      {"full pinyin of capitals", "CHN-pinyin-full-vordex", "N", "WH", 3, {0, 1}, StatusCode::kOk},
      {"English of one-letter words", "CHN-eng-vordex", "N", "W", 3, {0, 1}, StatusCode::kOk},
  };
  vntest::TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vntest::FakeQueryDataReader source;
    source.Set(0, "N", "A");
    source.Set(1, "N", c.text);
    CharPostingsInput in = Input(c.generator, c.nameCount, c.ids);
    in.generator.attributeNames = c.attributes;
    const std::string path = dir.File("c" + std::to_string(n++));
    ASSERT_TRUE(vntest::WriteFile(path, "old"));
    const CharPostingsResult r = WriteCharPostings(path, in, source);
    EXPECT_EQ(c.code, r.status.code()) << r.status.message();
    if (c.code == StatusCode::kOk) {
      EXPECT_TRUE(r.ok()) << r.status.message();
      EXPECT_NE("old", ReadAll(path));
      continue;
    }
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.status.message().empty());
    EXPECT_EQ("old", ReadAll(path));
    std::string bytes = "untouched";
    CharPostingsResult e;
    EXPECT_FALSE(Indexer::EncodeCharPostings(in, source, &bytes, &e));
    EXPECT_EQ("untouched", bytes);
    EXPECT_EQ(r.status.message(), e.status.message());
    EXPECT_EQ(r.status.code(), e.status.code());
  }
  vntest::FakeQueryDataReader source;
  source.Set(0, "N", "A");
  const CharPostingsResult r =
      WriteCharPostings(dir.File("missing/ZW_chr.idx"), Input("CHN-hanzi-vordex", 1, {0}), source);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(StatusCode::kIoError, r.status.code());
  EXPECT_NE(std::string::npos, r.status.message().find("cannot create"));
}

}  // namespace
