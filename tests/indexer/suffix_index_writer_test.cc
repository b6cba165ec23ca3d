// The suffix index writer: the documented example byte for byte; random
// name sets decoded and checked against a brute-force sort of their marked
// suffixes and prefix ranges; a round trip through the index reader and
// the suffix query; refused input.
#include "indexer/suffix_index_writer.h"

#include <gtest/gtest.h>

#include "sfx/char_postings_format.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "keyword/keyword_generator_config.h"
#include "mapdata/data_reader.h"
#include "sfx/index_search.h"
#include "sfx/suffix_index_reader.h"
#include "tests/support/fake_query_data_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using Indexer::SuffixIndexInput;
using Indexer::SuffixIndexResult;
using Indexer::WriteSuffixIndex;
using Query::Internal::SuffixIndexReader;

using vntest::ReadAll;

using vntest::U32At;

void U32(std::string& b, uint32_t v) { vntest::AppendU32(b, v); }

// Big-endian units of an ASCII text, the order the index sorts by.
std::string Bytes(const std::string& ascii) {
  std::string b;
  for (char c : ascii) {
    b.push_back('\0');
    b.push_back(c);
  }
  return b;
}

// A source whose id ranges allow every feature for every area.
class Source : public vntest::FakeQueryDataReader {
 public:
  bool FeatureRanges(int32_t, int32_t, Query::Internal::FeatureRangeList& list) override {
    const Query::Internal::FeatureRange all{0, FeatureCount()};
    return list.AssignRanges(&all, 1);
  }
};

SuffixIndexInput Input(const std::string& generator, uint32_t areaCount) {
  SuffixIndexInput in;
  in.generator.name = generator;
  in.generator.attributeNames = "N";
  in.areaCount = areaCount;
  return in;
}

// The worked example of docs/formats/suffix_index.md: names 1 "AB" and 2
// "B" (every position marked) in the section of area 1 of two, minimum key
// count 2, shortcut off.
TEST(SuffixIndexWriterTest, WritesTheDocumentedExample) {
  Source source;
  source.Set(1, "N", "AB");
  source.Set(2, "N", "B");
  SuffixIndexInput in = Input("CHN-hanzi-vordex-v2", 2);
  in.sections.push_back({1, {2, 1, 2}});
  in.listShortcut = false;
  in.minKeyCount = 2;
  vntest::TempDir dir;
  const std::string path = dir.File("PY_sfx.idx");
  const SuffixIndexResult r = WriteSuffixIndex(path, in, source);
  ASSERT_TRUE(r.ok()) << r.status.message();
  EXPECT_EQ(3u, r.totals.entriesWritten);
  EXPECT_EQ(ReadAll(path).size(), r.bytes);

  std::string e;
  U32(e, 0x01000002);  // sectionCount 2, listFlag byte 1
  U32(e, 296);
  e += "N" + std::string(31, '\0');
  e += "CHN-hanzi-vordex-v2" + std::string(128 - 19, '\0');
  e += std::string(128, '\0');
  e += std::string(16, '\0');  // area 0: no section
  U32(e, 12);
  U32(e, 328);
  U32(e, 29);
  U32(e, 340);
  U32(e, 0x100);  // 1:0 "AB"
  U32(e, 0x101);  // 1:1 "B"
  U32(e, 0x200);  // 2:0 "B"
  const char dirBytes[] =
      "\x4B\x44\x00\x01"                  // tag, pointer width 1
      "\x00\x08\x01"                      // root: no label, value, 1 branch
      "\x00\x00\x00\x00\x03\x00\x00\x00"  // [0, 3)
      "\x00"
      "\x11"  // branch 00 -> offset 17
      "\x01\x08\x00"
      "\x42"                               // label 42: the key "B"
      "\x01\x00\x00\x00\x03\x00\x00\x00";  // [1, 3)
  e.append(dirBytes, sizeof dirBytes - 1);
  // The content identity after the parameter's terminator: the stamp of
  // the section table, continued from the stamp of what follows it.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(e.data());
  namespace cp = Query::Internal::CharPostingsFormat;
  const uint64_t identity = cp::Stamp(bytes + 296, 32, cp::Stamp(bytes + 328, e.size() - 328));
  std::string id;
  U32(id, static_cast<uint32_t>(identity));
  U32(id, static_cast<uint32_t>(identity >> 32));
  e.replace(280, 8, id);
  e.replace(288, 4, "VNCI");
  EXPECT_EQ(e, ReadAll(path));
}

// The identity needs the parameter's last 16 bytes: a longer parameter
// leaves them to it, and the index has none.
TEST(SuffixIndexWriterTest, ALongParameterLeavesNoIdentity) {
  Source source;
  source.Set(1, "N", "AB");
  for (const size_t length : {111u, 112u}) {
    SuffixIndexInput in = Input("CHN-hanzi-vordex-v2", 2);
    in.generator.parameter = std::string(length, 'p');
    in.sections.push_back({1, {1}});
    vntest::TempDir dir;
    const std::string path = dir.File("ZW_sfx.idx");
    const SuffixIndexResult r = WriteSuffixIndex(path, in, source);
    ASSERT_TRUE(r.ok()) << r.status.message();
    const std::string b = ReadAll(path);
    EXPECT_EQ(length <= 111, b.compare(288, 4, "VNCI") == 0) << length;
    EXPECT_EQ(std::string(b, 168, length), std::string(length, 'p'));
    EXPECT_EQ(b[168 + length], '\0');
  }
}

// One name set's marked suffixes, by brute force.
struct Suffix {
  std::string bytes;
  uint32_t value;
};

std::vector<Suffix> BruteForce(Query::Internal::AttributeSource& source,
                               const std::string& generator, std::vector<uint32_t> ids) {
  Query::Internal::KeywordGeneratorConfig registry;
  Query::Internal::KeywordGenerator* g = registry.FindGenerator(generator.c_str(), "N", "");
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<Suffix> out;
  Query::Internal::Keyword k;
  for (uint32_t id : ids) {
    if (g->Generate(source, id, k, true) != 0) continue;
    for (uint32_t p = 0; p < k.length; ++p) {
      if (!k.suffixStart[p]) continue;
      std::string b;
      for (uint32_t i = p; i < k.length; ++i) {
        b.push_back(static_cast<char>(k.text[i] >> 8));
        b.push_back(static_cast<char>(k.text[i] & 0xFF));
      }
      out.push_back({b, id << 8 | p});
    }
  }
  std::sort(out.begin(), out.end(), [](const Suffix& a, const Suffix& b) {
    return a.bytes != b.bytes ? a.bytes < b.bytes : a.value < b.value;
  });
  return out;
}

std::string RandomText(std::mt19937& rng) {
  static const char kLetters[] = "ABC D";
  std::string s(rng() % 9, 'A');
  for (char& c : s) c = kLetters[rng() % 5];
  return s;
}

// Random names over few letters, so that prefixes repeat: the decoded
// array is the brute-force order, and every key prefix of 1 to 3
// characters gets exactly the range of the entries beginning with what
// the directory consumed, a whole key once it has enough entries.
TEST(SuffixIndexWriterTest, RandomNameSetsMatchBruteForce) {
  struct Case {
    const char* generator;
    uint32_t keyDepth, minKeyCount;
  } cases[] = {{"CHN-hanzi-vordex-v2", 4, 1},
               {"CHN-eng-vordex", 2, 3},
               {"alpha-latin-digit-skip-space", 3, 5}};
  std::mt19937 rng(17);
  for (const Case& c : cases) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(c.generator) + " round " + std::to_string(round));
      Source source;
      std::vector<uint32_t> a, b;
      const uint32_t names = 1 + rng() % 60;
      for (uint32_t id = 0; id < names; ++id) {
        if (rng() % 8 != 0) source.Set(id, "N", RandomText(rng));  // else: skipped
        (rng() % 3 ? a : b).push_back(id);
      }
      SuffixIndexInput in = Input(c.generator, 3);
      in.keyDepth = c.keyDepth;
      in.minKeyCount = c.minKeyCount;
      in.sections = {{2, b}, {0, a}};
      vntest::TempDir dir;
      const std::string path = dir.File("x_sfx.idx");
      const SuffixIndexResult r = WriteSuffixIndex(path, in, source);
      ASSERT_TRUE(r.ok()) << r.status.message();
      EXPECT_EQ(2u, r.totals.sectionsDone);

      Query::Utility::FileDataReader file;
      ASSERT_TRUE(file.Open(path.c_str()).ok());
      const std::string bytes = ReadAll(path);
      EXPECT_EQ(0u, U32At(bytes, 0) >> 24);  // shortcut on
      EXPECT_EQ(0u, U32At(bytes, 296 + 16 + 4)) << "area 1 has no section";
      for (int32_t area : {0, 2}) {
        const std::vector<Suffix> oracle = BruteForce(source, c.generator, area == 0 ? a : b);
        const size_t rec = 296 + 16 * static_cast<size_t>(area);
        SuffixIndexReader::IndexData section;
        ASSERT_NE(0u, U32At(bytes, rec + 4));
        ASSERT_TRUE(section.Bind(&file, U32At(bytes, rec), U32At(bytes, rec + 4),
                                 U32At(bytes, rec + 8), U32At(bytes, rec + 12)));
        ASSERT_EQ(oracle.size(), section.Count());
        for (uint32_t i = 0; i < oracle.size(); ++i) {
          Query::Internal::Base::SuffixEntry entry;
          ASSERT_TRUE(section.Read(i, 1, &entry));
          ASSERT_EQ(oracle[i].value >> 8, entry.nameId) << i;
          ASSERT_EQ(2 * (oracle[i].value & 0xFF), entry.bytePos) << i;
        }
        std::vector<std::string> keys = {Bytes("Q")};
        for (const Suffix& s : oracle) {
          for (uint32_t n = 2; n <= 6 && n <= s.bytes.size(); n += 2) {
            keys.push_back(s.bytes.substr(0, n));
          }
        }
        for (const std::string& key : keys) {
          uint32_t length = static_cast<uint32_t>(key.size()), begin = 0, end = 0;
          ASSERT_TRUE(section.PrefixRange(reinterpret_cast<const uint8_t*>(key.data()), length,
                                          begin, end));
          ASSERT_EQ(0u, length % 2);
          const std::string consumed = key.substr(0, length);
          uint32_t lo = 0;
          while (lo < oracle.size() && oracle[lo].bytes.compare(0, length, consumed) != 0) ++lo;
          uint32_t hi = lo;
          while (hi < oracle.size() && oracle[hi].bytes.compare(0, length, consumed) == 0) ++hi;
          if (length == 0) lo = 0, hi = static_cast<uint32_t>(oracle.size());
          EXPECT_EQ(lo, begin) << key.size();
          EXPECT_EQ(hi, end) << key.size();
          // A longer prefix is left out only when it is too rare or deep.
          if (length < key.size()) {
            const std::string next = key.substr(0, length + 2);
            uint32_t count = 0;
            for (const Suffix& s : oracle) count += s.bytes.compare(0, next.size(), next) == 0;
            EXPECT_TRUE(count < c.minKeyCount || length / 2 == c.keyDepth) << length;
          }
        }
      }
    }
  }
}

// Area data of three areas: the root 0 with children 1 and 2, no names
// (header, 20-byte records, two empty sections).
std::string AreaData() {
  std::string b;
  U32(b, 3);
  U32(b, 24);
  U32(b, 84);
  U32(b, 0);
  U32(b, 84);
  U32(b, 0);
  const uint32_t parent[] = {0xFFFFFFFFu, 0, 0};
  const uint32_t counts[] = {2 | 2 << 16, 0, 0};  // descendants | children << 16
  for (int i = 0; i < 3; ++i) {
    U32(b, parent[i]);
    U32(b, counts[i]);
    b.append(12, '\0');
  }
  return b;
}

// The reader opens the written file with the generator of its header, and
// the suffix query over the root (whose sections are those of areas 1 and
// 2) finds exactly the names whose texts hold the keyword at a marked
// position.
TEST(SuffixIndexWriterTest, SectionSearchFindsWhatTheTextsHold) {
  std::mt19937 rng(5);
  Source source;
  std::vector<std::string> texts;
  std::vector<uint32_t> one, two;
  for (uint32_t id = 0; id < 80; ++id) {
    texts.push_back(RandomText(rng));
    source.Set(id, "N", texts.back());
    (id % 2 ? one : two).push_back(id);
  }
  SuffixIndexInput in = Input("CHN-hanzi-vordex-v2", 3);
  in.generator.parameter = "qdx-7";
  in.minKeyCount = 4;
  in.sections = {{1, one}, {2, two}};
  vntest::TempDir dir;
  const std::string path = dir.File("HZ_sfx.idx");
  const std::string ada = dir.File("query.ada");
  ASSERT_TRUE(WriteSuffixIndex(path, in, source).ok());
  ASSERT_TRUE(vntest::WriteFile(ada, AreaData()));

  Query::Internal::IndexSearch query;
  ASSERT_TRUE(query.Open(path.c_str(), &source, ada.c_str()).ok());
  query.area = 0;
  for (const char* keyword : {"A", "AB", "C D", "BBA", "DDD", "Q"}) {
    SCOPED_TRACE(keyword);
    query.keywordLength = 0;
    for (const char* p = keyword; *p; ++p) query.keyword[query.keywordLength++] = *p;
    Query::Internal::Base::IdArray ids;
    ASSERT_TRUE(query.DoQuery(ids, 1000));
    std::vector<uint32_t> expected;
    for (uint32_t id = 0; id < texts.size(); ++id) {
      if (texts[id].find(keyword) != std::string::npos) expected.push_back(id);
    }
    EXPECT_EQ(expected, ids);
  }
}

// The default directory holds the prefixes the keyword splitting extends
// segments with: 240 names "ABCD" give "AB" (200 or more) but not "ABC"
// (under 250); 300 give the whole word.
TEST(SuffixIndexWriterTest, DefaultDirectorySplitsKeywordsLikeTheSearch) {
  struct Case {
    uint32_t names;
    std::vector<std::string> segments;
  } cases[] = {{240, {"AB", "CD"}}, {300, {"ABCD"}}, {10, {"A", "B", "C", "D"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    Source source;
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < c.names; ++id) {
      source.Set(id, "N", "ABCD");
      ids.push_back(id);
    }
    SuffixIndexInput in = Input("CHN-hanzi-vordex-v2", 1);
    in.sections = {{0, ids}};
    vntest::TempDir dir;
    const std::string path = dir.File("s_sfx.idx");
    ASSERT_TRUE(WriteSuffixIndex(path, in, source).ok());
    const std::string bytes = ReadAll(path);
    Query::Utility::FileDataReader file;
    ASSERT_TRUE(file.Open(path.c_str()).ok());
    SuffixIndexReader::IndexData section;
    ASSERT_TRUE(section.Bind(&file, U32At(bytes, 296), U32At(bytes, 300), U32At(bytes, 304),
                             U32At(bytes, 308)));
    const std::string word = Bytes("ABCD");
    std::vector<Query::Internal::Base::KeyedSectionSearch::Term> terms;
    Query::Internal::IndexSearch::SplitSegments(reinterpret_cast<const uint8_t*>(word.data()), 4,
                                                section, terms);
    std::vector<std::string> segments;
    for (const auto& t : terms) {
      for (uint32_t i = 1; i < t.length; i += 2) {
        if (i == 1) segments.emplace_back();
        segments.back().push_back(static_cast<char>(t.bytes[i]));
      }
    }
    EXPECT_EQ(c.segments, segments);
  }
}

TEST(SuffixIndexWriterTest, NamesWithoutTextAndEmptySections) {
  Source source;
  source.Set(0, "N", "...");  // nothing left: no keyword
  source.Set(1, "N", "X Y");
  SuffixIndexInput in = Input("CHN-eng-vordex", 2);
  in.sections = {{1, {0, 5}}, {0, {1}}};
  vntest::TempDir dir;
  const std::string path = dir.File("e_sfx.idx");
  const SuffixIndexResult r = WriteSuffixIndex(path, in, source);
  ASSERT_TRUE(r.ok()) << r.status.message();
  EXPECT_EQ(2u, r.totals.namesSkipped);
  EXPECT_EQ(2u, r.totals.entriesWritten);  // "X Y" and "Y"
  const std::string bytes = ReadAll(path);
  // Area 1 keeps a section of its own: no entries, a directory of [0, 0).
  EXPECT_NE(0u, U32At(bytes, 296 + 16 + 4));
  EXPECT_EQ(0u, U32At(bytes, 296 + 16));
  Query::Utility::FileDataReader file;
  ASSERT_TRUE(file.Open(path.c_str()).ok());
  SuffixIndexReader::IndexData section;
  ASSERT_TRUE(section.Bind(&file, 0, U32At(bytes, 296 + 20), U32At(bytes, 296 + 24),
                           U32At(bytes, 296 + 28)));
  uint32_t length = 2, begin = 9, end = 9;
  ASSERT_TRUE(section.PrefixRange(reinterpret_cast<const uint8_t*>("\0X"), length, begin, end));
  EXPECT_EQ(0u, length);
  EXPECT_EQ(0u, begin);
  EXPECT_EQ(0u, end);
}

TEST(SuffixIndexWriterTest, ProgressAfterEverySection) {
  Source source;
  source.Set(0, "N", "AB");
  SuffixIndexInput in = Input("CHN-hanzi-vordex-v2", 4);
  in.sections = {{3, {0}}, {1, {0}}, {2, {}}};
  std::vector<uint32_t> done;
  vntest::TempDir dir;
  ASSERT_TRUE(WriteSuffixIndex(dir.File("p_sfx.idx"), in, source,
                               [&](const Indexer::SuffixIndexProgress& p) {
                                 EXPECT_EQ(3u, p.sectionCount);
                                 done.push_back(p.sectionsDone);
                               })
                  .ok());
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), done);
}

// Names asked for as each section is written, some of them also given
// with the section: the same file as every name given with its section.
TEST(SuffixIndexWriterTest, NamesAskedForPerSectionWriteTheSameFile) {
  Source source;
  const char* texts[] = {"ABC", "BCA", "AB AB", "CAB", "BBC", "A"};
  for (uint32_t id = 0; id < 6; ++id) source.Set(id, "N", texts[id]);
  const std::map<uint32_t, std::vector<uint32_t>> names = {
      {0, {0, 1, 2, 3, 4, 5}}, {1, {1, 3, 5}}, {3, {0, 4}}};
  vntest::TempDir dir;
  SuffixIndexInput given = Input("CHN-hanzi-vordex", 4);
  given.sections.clear();
  for (const auto& n : names) given.sections.push_back({static_cast<int32_t>(n.first), n.second});
  ASSERT_TRUE(WriteSuffixIndex(dir.File("given_sfx.idx"), given, source).ok());
  SuffixIndexInput asked = Input("CHN-hanzi-vordex", 4);
  asked.sections = {{3, {4}}, {0, {}}, {1, {5, 1}}};
  std::vector<uint32_t> askedFor;
  asked.sectionNames = [&](uint32_t area, std::vector<uint32_t>& ids) {
    askedFor.push_back(area);
    const std::vector<uint32_t>& all = names.at(area);
    ids.insert(ids.end(), all.rbegin(), all.rend());
  };
  ASSERT_TRUE(WriteSuffixIndex(dir.File("asked_sfx.idx"), asked, source).ok());
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 3}), askedFor);
  EXPECT_TRUE(ReadAll(dir.File("given_sfx.idx")) == ReadAll(dir.File("asked_sfx.idx")));
}

TEST(SuffixIndexWriterTest, RefusesBadInput) {
  struct Case {
    const char* what;
    void (*change)(SuffixIndexInput&);
  } cases[] = {
      {"unknown generator", [](SuffixIndexInput& in) { in.generator.name = "CHN-HANZI-VORDEX"; }},
      {"refused parameter", [](SuffixIndexInput& in) { in.generator.parameter = "abc"; }},
      {"attribute names of 32 bytes",
       [](SuffixIndexInput& in) { in.generator.attributeNames = std::string(32, 'N'); }},
      {"NUL in a header text",
       [](SuffixIndexInput& in) { in.generator.parameter = std::string("7\0", 2); }},
      {"no areas",
       [](SuffixIndexInput& in) {
         in.areaCount = 0;
         in.sections.clear();
       }},
      {"too many areas", [](SuffixIndexInput& in) { in.areaCount = 1u << 24; }},
      {"area past the table", [](SuffixIndexInput& in) { in.sections[0].area = 2; }},
      {"negative area", [](SuffixIndexInput& in) { in.sections[0].area = -1; }},
      {"area twice",
       [](SuffixIndexInput& in) {
         in.sections.push_back({0, {0}});
       }},
      {"id of 2^24", [](SuffixIndexInput& in) { in.sections[0].nameIds.push_back(1u << 24); }},
      {"id of 2^24 asked for",
       [](SuffixIndexInput& in) {
         in.sectionNames = [](uint32_t, std::vector<uint32_t>& ids) { ids.push_back(1u << 24); };
       }},
      {"key depth 0", [](SuffixIndexInput& in) { in.keyDepth = 0; }},
      {"key depth 17", [](SuffixIndexInput& in) { in.keyDepth = 17; }},
      {"minimum key count 0", [](SuffixIndexInput& in) { in.minKeyCount = 0; }},
  };
  Source source;
  source.Set(0, "N", "AB");
  vntest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SuffixIndexInput in = Input("CHN-hanzi-vordex", 2);
    in.sections = {{0, {0, 0xFFFFFFu}}};
    c.change(in);
    const SuffixIndexResult r = WriteSuffixIndex(dir.File("bad_sfx.idx"), in, source);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.status.message().empty());
  }
  SuffixIndexInput in = Input("CHN-hanzi-vordex", 2);
  in.sections = {{0, {0, 0xFFFFFFu}}};  // an id without a feature is skipped
  EXPECT_TRUE(WriteSuffixIndex(dir.File("good_sfx.idx"), in, source).ok());
  const SuffixIndexResult r = WriteSuffixIndex(dir.File("missing/x_sfx.idx"), in, source);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(std::string::npos, r.status.message().find("cannot create"));
}

}  // namespace
