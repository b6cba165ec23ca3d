// The pad writer: the documented example byte for byte; random cells read
// back through the keypad query's pad lookup and compared with a scan of
// the texts for every keyword up to one past the length limit; the same
// file within a memory limit; the count cap, the minimum name count, the
// alphabet limit and refused input.
#include "indexer/pad_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "indexer/suffix_index_writer.h"
#include "keyword/keyword_generator_config.h"
#include "kpad/keypad_search.h"
#include "platform/code_page.h"
#include "tests/support/fake_query_data_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using Indexer::PadInput;
using Indexer::PadResult;
using Indexer::WritePad;

using vntest::ReadAll;
using vntest::U32At;

// Keeps the expected bytes below readable as one call for each 32-bit field.
void U32(std::string& b, uint32_t v) { vntest::AppendU32(b, v); }

using Cells = std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>>;

// Describes a pad whose cells come from a fixed map. The callback holds its own copy of the map,
// so callers may pass a temporary or go on changing theirs after the call.
PadInput Input(const std::string& generator, uint32_t areas, uint32_t categories,
               const Cells& cells) {
  PadInput in;
  in.generator.name = generator;
  in.generator.attributeNames = "N";
  in.areaCount = areas;
  in.categoryCount = categories;
  in.cellNames = [cells](uint32_t a, uint32_t c, std::vector<uint32_t>& ids) {
    // A cell missing from the map is an empty cell, not an error: the ids stay untouched and the
    // callback still returns true. Returning false means failure, which RefusesBadInput relies on.
    auto it = cells.find({a, c});
    if (it != cells.end()) ids = it->second;
    return true;
  };
  return in;
}

// The worked example of docs/formats/pad_file.md: one area, two categories,
// the name "AB" (every position marked) in cell (0, 0), keywords of at most
// one character.
TEST(PadWriterTest, WritesTheDocumentedExample) {
  vntest::FakeQueryDataReader source;
  source.Set(0, "N", "AB");
  PadInput in = Input("CHN-hanzi-vordex-v2", 1, 2, {{{0, 0}, {0}}});
  in.maxKeywordLength = 1;
  vntest::TempDir dir;
  const std::string path = dir.File("PY.pad");
  const PadResult r = WritePad(path, in, source);
  ASSERT_TRUE(r.ok()) << r.status.message();
  EXPECT_EQ(std::vector<char16_t>({u'A', u'B'}), r.alphabet);
  EXPECT_EQ(3u, r.totals.keywordsWritten);
  EXPECT_EQ(ReadAll(path).size(), r.bytes);

  std::string e;
  U32(e, 1);   // areaCount
  U32(e, 2);   // categoryCount
  U32(e, 2);   // alphabetSize
  U32(e, 20);  // cellTableOffset
  e += std::string("A\0B\0", 4);
  U32(e, 36);  // cell (0, 0): directory at 36, 23 bytes
  U32(e, 23);
  U32(e, 0);  // cell (0, 1): no names
  U32(e, 0);
  const char dirBytes[] =
      "\x4B\x44\x00\x01"  // tag, pointer width 1
      "\x00\x02\x02"      // root: value of 2 bytes, 2 branches
      "\x01\x30"          // 1 name; A and B may come first
      "\x00\x01"
      "\x0D\x12"  // branches 0 (A) -> 13, 1 (B) -> 18
      "\x00\x02\x00"
      "\x01\x20"  // "A": 1 name, B follows
      "\x00\x02\x00"
      "\x01\x00";  // "B": 1 name, nothing follows
  e.append(dirBytes, sizeof dirBytes - 1);
  EXPECT_EQ(e, ReadAll(path));
}

// A source whose id ranges allow every feature, for the suffix query.
class Source : public vntest::FakeQueryDataReader {
 public:
  bool FeatureRanges(int32_t, int32_t, Query::Internal::FeatureRangeList& list) override {
    const Query::Internal::FeatureRange all{0, FeatureCount()};
    return list.AssignRanges(&all, 1);
  }
};

// Area data of one area, the root, without names.
std::string AreaData() {
  // A 24-byte header, one 20-byte record at 24, and two empty sections that both start at 44, the
  // end of the file. The parent 0xFFFFFFFF marks the root.
  std::string b;
  U32(b, 1);
  U32(b, 24);
  U32(b, 44);
  U32(b, 0);
  U32(b, 44);
  U32(b, 0);
  U32(b, 0xFFFFFFFFu);
  b.append(16, '\0');
  return b;
}

// A keypad query on the pad at `padPath`, with an index of the same names.
bool OpenKeypad(Query::Internal::KeypadSearch& q, const std::string& padPath,
                const vntest::TempDir& dir, Source& source, const std::string& generator,
                const std::vector<uint32_t>& ids) {
  Indexer::SuffixIndexInput in;
  in.generator.name = generator;
  in.generator.attributeNames = "N";
  in.areaCount = 1;
  in.sections = {{0, ids}};
  const std::string index = dir.File("x_sfx.idx");
  const std::string ada = dir.File("query.ada");
  return Indexer::WriteSuffixIndex(index, in, source).ok() && vntest::WriteFile(ada, AreaData()) &&
         q.Open(padPath.c_str(), index.c_str(), &source, ada.c_str()).ok();
}

struct Scan {
  uint32_t names = 0;
  uint32_t entries = 0;  // occurrences at marked positions
  std::set<char16_t> next;
};

// The keypad's scan of texts: names holding the keyword at a marked
// position, and the characters after those occurrences.
Scan ScanTexts(const std::vector<Query::Internal::Keyword>& texts, const std::u16string& w) {
  Scan s;
  for (const Query::Internal::Keyword& k : texts) {
    bool matched = false;
    for (uint32_t i = 0; i < k.length; ++i) {
      if (!k.suffixStart[i] || i + w.size() > k.length) continue;
      if (!std::equal(w.begin(), w.end(), k.text + i)) continue;
      matched = true;
      ++s.entries;
      if (i + w.size() < k.length) s.next.insert(k.text[i + w.size()]);
    }
    s.names += matched;
  }
  return s;
}

TEST(PadWriterTest, EveryKeywordMatchesAScanOfTheTexts) {
  const char* generators[] = {"CHN-hanzi-vordex-v2", "CHN-eng-vordex"};
  std::mt19937 rng(11);
  for (const char* generator : generators) {
    for (uint32_t limit : {0u, 2u, 3u}) {
      SCOPED_TRACE(std::string(generator) + " limit " + std::to_string(limit));
      Source source;
      static const char kLetters[] = "ABC DA";
      const uint32_t names = 40;
      for (uint32_t id = 0; id < names; ++id) {
        std::string s(rng() % 8, 'A');
        for (char& c : s) c = kLetters[rng() % 6];
        source.Set(id, "N", s);
      }
      Cells cells;
      std::vector<uint32_t> all;
      for (uint32_t id = 0; id < names; ++id) {
        all.push_back(id);
        cells[{0, rng() % 2}].push_back(id);  // category 2 stays empty
      }
      cells[{1, 0}] = all;
      PadInput in = Input(generator, 2, 3, cells);
      in.maxKeywordLength = limit;
      vntest::TempDir dir;
      const std::string pad = dir.File("x.pad");
      const PadResult r = WritePad(pad, in, source);
      ASSERT_TRUE(r.ok()) << r.status.message();

      Query::Internal::KeypadSearch q;
      ASSERT_TRUE(OpenKeypad(q, pad, dir, source, generator, all));
      Query::Internal::KeywordGeneratorConfig registry;
      Query::Internal::KeywordGenerator* g = registry.FindGenerator(generator, "N", "");
      std::vector<std::u16string> keywords = {u""};
      for (size_t i = 0; i < keywords.size() && keywords[i].size() <= limit; ++i) {
        for (char16_t c : r.alphabet) keywords.push_back(keywords[i] + c);
      }
      keywords.push_back(u"Q");  // outside the alphabet
      for (uint32_t area = 0; area < 2; ++area) {
        for (uint32_t category = 0; category < 3; ++category) {
          std::vector<Query::Internal::Keyword> texts;
          for (uint32_t id : cells[{area, category}]) {
            texts.emplace_back();
            if (g->Generate(source, id, texts.back(), true) != 0) texts.pop_back();
          }
          bool anyMark = false;
          for (const auto& k : texts) {
            anyMark = anyMark || std::find(k.suffixStart, k.suffixStart + k.length, 1) !=
                                     k.suffixStart + k.length;
          }
          for (const std::u16string& w : keywords) {
            const Scan s = ScanTexts(texts, w);
            const bool inAlphabet = std::all_of(w.begin(), w.end(), [&](char16_t c) {
              return std::count(r.alphabet.begin(), r.alphabet.end(), c) == 1;
            });
            const bool held =
                inAlphabet && (w.empty() || !anyMark || (s.names > 0 && w.size() <= limit));
            const bool found =
                q.LookupPad(static_cast<int32_t>(area), static_cast<int32_t>(category), w.data(),
                            static_cast<uint32_t>(w.size()));
            ASSERT_EQ(held, found) << area << category << " " << w.size();
            if (!found) continue;
            EXPECT_EQ(s.names, q.resultCount);
            const std::set<char16_t> next(q.pad.output, q.pad.output + q.nextCount);
            EXPECT_EQ(s.next, next);
            EXPECT_TRUE(std::is_sorted(q.pad.output, q.pad.output + q.nextCount));
          }
        }
      }
    }
  }
}

// Keywords past the depth: held exactly when they occur in the cell and
// more often than the threshold in its range (the cell's names, or with
// range areas the names of every category of area 0, which area 1's cells
// read), with the count and next characters of a scan of the texts; the
// keypad's answers (pad or suffix index) match the scan for the held
// keywords, those at the threshold and those one longer.
TEST(PadWriterTest, KeywordsPastTheDepthAreHeldAboveTheThreshold) {
  constexpr uint32_t kLimit = 3, kThreshold = 6;
  const char* generators[] = {"CHN-hanzi-vordex-v2", "CHN-eng-vordex"};
  for (const char* generator : generators)
    for (bool sections : {false, true}) {
      SCOPED_TRACE(std::string(generator) + (sections ? ", section ranges" : ", cell ranges"));
      std::mt19937 rng(5);
      Source source;
      std::vector<std::string> names;
      // 7 occurrences of ABCDEFGH (past the threshold to depth 8 and more),
      // 6 of JKLM (at it), 8 of RSTU in 4 names (past it by entries, not by
      // names), and noise.
      for (int i = 0; i < 7; ++i) names.push_back(std::string("ABCDEFGHI") + "ABCD"[rng() % 4]);
      for (int i = 0; i < 6; ++i) names.push_back(std::string("JKLMNO") + "AB"[i % 2]);
      for (int i = 0; i < 4; ++i) names.push_back("RSTU RSTU" + std::string(1, "CD"[i % 2]));
      for (int i = 0; i < 20; ++i) {
        std::string n(1 + rng() % 7, 'A');
        for (char& c : n) c = "ABC DA"[rng() % 6];
        names.push_back(n);
      }
      const uint32_t count = static_cast<uint32_t>(names.size());
      std::vector<uint32_t> all;
      Cells cells;
      for (uint32_t id = 0; id < count; ++id) {
        source.Set(id, "N", names[id]);
        all.push_back(id);
        cells[{1, id % 2}].push_back(id);  // area 1 splits every group in two
      }
      cells[{0, 0}] = all;
      PadInput in = Input(generator, 2, 2, cells);
      in.maxKeywordLength = kLimit;
      in.deepThreshold = kThreshold;
      if (sections) in.rangeArea = [](uint32_t) { return 0u; };
      vntest::TempDir dir;
      const std::string pad = dir.File("d.pad");
      const PadResult r = WritePad(pad, in, source);
      ASSERT_TRUE(r.ok()) << r.status.message();
      EXPECT_GT(r.totals.deepKeywordsWritten, 0u);
      // The deep block between the alphabet and the cell table.
      const std::string b = ReadAll(pad);
      const uint32_t deepAt = 16 + 2 * static_cast<uint32_t>(r.alphabet.size());
      EXPECT_EQ(deepAt + 16, U32At(b, 12));
      EXPECT_EQ(b.substr(deepAt, 4), "DEEP");
      EXPECT_EQ(kLimit, U32At(b, deepAt + 4));
      EXPECT_EQ(kThreshold, U32At(b, deepAt + 8));
      EXPECT_EQ(sections ? 1u : 0u, U32At(b, deepAt + 12));

      Query::Internal::KeypadSearch q;
      ASSERT_TRUE(OpenKeypad(q, pad, dir, source, generator, all));
      Query::Internal::KeywordGeneratorConfig registry;
      Query::Internal::KeywordGenerator* g = registry.FindGenerator(generator, "N", "");
      uint32_t deepHeld = 0;
      std::vector<Query::Internal::Keyword> allTexts;
      for (uint32_t id : all) {
        allTexts.emplace_back();
        if (g->Generate(source, id, allTexts.back(), true) != 0) allTexts.pop_back();
      }
      for (const auto& cell : cells) {
        std::vector<Query::Internal::Keyword> texts;
        for (uint32_t id : cell.second) {
          texts.emplace_back();
          if (g->Generate(source, id, texts.back(), true) != 0) texts.pop_back();
        }
        const std::vector<Query::Internal::Keyword>& rangeTexts = sections ? allTexts : texts;
        // Every keyword at a marked position, and each one longer by a
        // character of the alphabet or by one outside it.
        std::set<std::u16string> keywords;
        for (const auto& k : texts) {
          for (uint32_t i = 0; i < k.length; ++i) {
            if (!k.suffixStart[i]) continue;
            for (uint32_t n = 1; i + n <= k.length; ++n)
              keywords.insert(std::u16string(k.text + i, n));
          }
        }
        const std::vector<std::u16string> found(keywords.begin(), keywords.end());
        for (const std::u16string& w : found) {
          for (char16_t c : r.alphabet) keywords.insert(w + c);
          keywords.insert(w + u'Z');  // outside the alphabet
        }
        for (const std::u16string& w : keywords) {
          const Scan sc = ScanTexts(texts, w);
          const bool held =
              sc.names > 0 && (w.size() <= kLimit || ScanTexts(rangeTexts, w).entries > kThreshold);
          const bool got = q.LookupPad(static_cast<int32_t>(cell.first.first),
                                       static_cast<int32_t>(cell.first.second), w.data(),
                                       static_cast<uint32_t>(w.size()));
          ASSERT_EQ(held, got) << cell.first.first << cell.first.second << " " << w.size() << " "
                               << sc.entries;
          if (!got) continue;
          deepHeld += w.size() > kLimit;
          EXPECT_EQ(sc.names, q.resultCount);
          EXPECT_EQ(sc.next, std::set<char16_t>(q.pad.output, q.pad.output + q.nextCount));
        }
        if (cell.first != std::make_pair(0u, 0u)) continue;
        // The whole cell is what the suffix index holds: the keypad's answer
        // for every keyword, from the pad or past it.
        for (const std::u16string& w : keywords) {
          q.SetKeyword(w.data(), static_cast<uint32_t>(w.size()));
          q.ComputeNext();
          const Scan sc = ScanTexts(texts, w);
          EXPECT_EQ(sc.names, q.resultCount) << w.size();
          EXPECT_EQ(sc.next, std::set<char16_t>(q.nextChars, q.nextChars + q.nextCount));
        }
      }
      EXPECT_GT(deepHeld, 0u);
      // The named cases: past the threshold in the whole cell, in the halves
      // of area 1 only by section ranges; at the threshold; past it by
      // entries alone.
      const struct {
        uint32_t area, category;
        std::u16string keyword;
        bool byCell, bySection;
      } kCases[] = {
          {0, 0, u"ABCDEFGH", true, true},  {0, 0, u"ABCDEFGHI", true, true},
          {1, 0, u"ABCDEFGH", false, true}, {1, 1, u"ABC", true, true},
          {1, 1, u"ABCDE", false, true},    {0, 0, u"JKLM", false, false},
          {1, 0, u"JKLM", false, false},    {0, 0, u"JKL", true, true},
          {0, 0, u"RSTU", true, true},      {1, 0, u"RSTU", false, true},
      };
      for (const auto& c : kCases) {
        EXPECT_EQ(sections ? c.bySection : c.byCell,
                  q.LookupPad(static_cast<int32_t>(c.area), static_cast<int32_t>(c.category),
                              c.keyword.data(), static_cast<uint32_t>(c.keyword.size())))
            << c.area << c.category << " " << c.keyword.size();
      }
    }
}

// A memory limit too small for a cell's deep texts (its deep suffixes then
// go to files a round at a time, read back once they fit: at 200 bytes,
// after some rounds) writes the same file as no limit, leaving no other
// file, at every
// keyword length limit, with cell and section ranges, with names whose
// English text cannot be made among the cells'.
TEST(PadWriterTest, AMemoryLimitLeavesTheFileAsItIs) {
  const char* generators[] = {"CHN-hanzi-vordex-v2", "CHN-eng-vordex"};
  for (const char* generator : generators)
    for (bool sections : {false, true})
      for (uint32_t limit : {0u, 2u, 3u}) {
        SCOPED_TRACE(std::string(generator) + (sections ? ", sections" : ", cells") + ", depth " +
                     std::to_string(limit));
        std::mt19937 rng(11);
        Source source;
        Cells cells;
        const char* stems[] = {"ABCDEFGHIJ", "ABCDXY", "KLMNOPQ", "AB AB ABC"};
        for (uint32_t id = 0; id < 60; ++id) {
          std::string n = stems[rng() % 4];
          n.resize(4 + rng() % (n.size() - 3));
          for (int i = static_cast<int>(rng() % 3); i > 0; --i) n += "ABC D"[rng() % 5];
          source.Set(id, "N", id == 17 ? "..." : n);  // "...": no English text
          cells[{0, 0}].push_back(id);
          cells[{1 + id % 2, id % 3 == 0 ? 1u : 0u}].push_back(id);
        }
        cells[{0, 0}].push_back(99);  // no name: no text
        cells[{1, 0}].push_back(99);
        PadInput in = Input(generator, 3, 2, cells);
        in.maxKeywordLength = limit;
        in.deepThreshold = 3;
        if (sections) in.rangeArea = [](uint32_t a) { return a == 2 ? 2u : 0u; };
        vntest::TempDir dir;
        std::string first;
        for (uint64_t memory : {0u, 1u, 200u}) {
          in.memoryLimit = memory;
          const std::string pad = dir.File("m" + std::to_string(memory) + ".pad");
          const PadResult r = WritePad(pad, in, source);
          ASSERT_TRUE(r.ok()) << r.status.message();
          EXPECT_GT(r.totals.deepKeywordsWritten, 0u);
          if (std::string(generator) == "CHN-eng-vordex") {
            EXPECT_GT(r.totals.namesSkipped, 0u);
          }
          EXPECT_EQ(r.totals.deepBytesSpilled > 0, memory != 0);
          size_t files = 0;
          for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            (void)e;
            ++files;
          }
          EXPECT_EQ(files, memory == 0 ? 1u : memory == 1 ? 2u : 3u);
          if (memory == 0) {
            first = ReadAll(pad);
          } else {
            EXPECT_TRUE(ReadAll(pad) == first) << "memory limit " << memory;
          }
        }
      }
}

// A keyword that no name holds as written, whose longest prefix in the pad
// rules it out: no match; searched as several terms it is not ruled out
// by the pad, and the suffix index counts the name holding its terms.
TEST(PadWriterTest, APrefixInThePadRulesOutOnlyAWholeKeyword) {
  const char* generator = "CHN-hanzi-vordex-v2";
  Source source;
  source.Set(0, "N", "AB X CD");
  source.Set(1, "N", "CD AB");
  PadInput in = Input(generator, 1, 1, {{{0, 0}, {0, 1}}});
  in.maxKeywordLength = 3;
  vntest::TempDir dir;
  const std::string pad = dir.File("r.pad");
  ASSERT_TRUE(WritePad(pad, in, source).ok());
  Query::Internal::KeypadSearch q;
  ASSERT_TRUE(OpenKeypad(q, pad, dir, source, generator, {0, 1}));
  const std::u16string w = u"AB CD";  // "AB " is held and never followed by C
  for (bool split : {false, true}) {
    SCOPED_TRACE(split ? "terms" : "whole");
    q.SetKeyword(w.data(), static_cast<uint32_t>(w.size()));
    q.splitWords = split;
    q.ComputeNext();
    EXPECT_EQ(split ? 1u : 0u, q.resultCount);
    if (!split) {
      EXPECT_EQ(0u, q.nextCount);
    }
  }
}

TEST(PadWriterTest, CountsAreCappedAndRareKeywordsLeftOut) {
  vntest::FakeQueryDataReader source;
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < 4100; ++id) {
    source.Set(id, "N", id < 3 ? "AB" : "A");
    ids.push_back(id);
  }
  PadInput in = Input("CHN-hanzi-vordex-v2", 1, 1, {{{0, 0}, ids}});
  in.minNameCount = 4;
  vntest::TempDir dir;
  const std::string pad = dir.File("c.pad");
  const PadResult r = WritePad(pad, in, source);
  ASSERT_TRUE(r.ok()) << r.status.message();
  // The root and "A"; "B" and "AB" have 3 names each.
  EXPECT_EQ(2u, r.totals.keywordsWritten);
  const std::string b = ReadAll(pad);
  // Root value right after the directory's root header: count 4095, both
  // characters may come first.
  const size_t root = 20 + 8 + 4;
  ASSERT_GT(b.size(), root + 5);
  EXPECT_EQ('\xFF', b[root + 3]);
  EXPECT_EQ('\x3F', b[root + 4]);
}

TEST(PadWriterTest, RefusesMoreThan256FirstCharacters) {
  const unsigned codePage = GetCodePage();
  ASSERT_TRUE(SetCurrentCodePage(65001));
  vntest::FakeQueryDataReader source;
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < 257; ++id) {
    const uint32_t c = 0x4E00 + id;
    std::string utf8 = {static_cast<char>(0xE0 | c >> 12),
                        static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                        static_cast<char>(0x80 | (c & 0x3F))};
    source.Set(id, "N", utf8);
    ids.push_back(id);
  }
  vntest::TempDir dir;
  PadInput in = Input("CHN-hanzi-vordex-v2", 1, 1, {{{0, 0}, ids}});
  PadResult r = WritePad(dir.File("h.pad"), in, source);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(std::string::npos, r.status.message().find("257"));
  ids.pop_back();
  in = Input("CHN-hanzi-vordex-v2", 1, 1, {{{0, 0}, ids}});
  r = WritePad(dir.File("h.pad"), in, source);
  EXPECT_TRUE(r.ok()) << r.status.message();
  EXPECT_EQ(256u, r.alphabet.size());
  SetCurrentCodePage(codePage);
}

TEST(PadWriterTest, RefusesBadInput) {
  struct Case {
    const char* what;
    void (*change)(PadInput&);
  } cases[] = {
      {"unknown generator", [](PadInput& in) { in.generator.name = "chn-ada-PY"; }},
      {"no callback", [](PadInput& in) { in.cellNames = nullptr; }},
      {"failing callback",
       [](PadInput& in) {
         in.cellNames = [](uint32_t, uint32_t, std::vector<uint32_t>&) { return false; };
       }},
      {"keyword length 127", [](PadInput& in) { in.maxKeywordLength = 127; }},
      {"minimum name count 0", [](PadInput& in) { in.minNameCount = 0; }},
      {"a range area outside the areas",
       [](PadInput& in) {
         in.deepThreshold = 1;
         in.rangeArea = [](uint32_t a) { return a + 1; };
       }},
      {"cell table past 4 GiB",
       [](PadInput& in) {
         in.areaCount = 1u << 16;
         in.categoryCount = 1u << 13;
       }},
  };
  vntest::FakeQueryDataReader source;
  source.Set(0, "N", "AB");
  vntest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PadInput in = Input("chn-ada-py", 1, 1, {{{0, 0}, {0}}});
    c.change(in);
    const PadResult r = WritePad(dir.File("bad.pad"), in, source);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.status.message().empty());
  }
  const PadInput in = Input("chn-ada-py", 1, 1, {{{0, 0}, {0}}});
  EXPECT_TRUE(WritePad(dir.File("good.pad"), in, source).ok());
  EXPECT_FALSE(WritePad(dir.File("missing/x.pad"), in, source).ok());
}

}  // namespace
