// The suffix index reader on a file assembled by hand from the format
// tables: header, section table, section selection over the area
// hierarchy, entry decoding and prefix ranges; and damaged copies of it.
#include "sfx/suffix_index_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/support/refusal.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::Internal::SuffixIndexGeneratorTexts;
using Query::Internal::SuffixIndexReader;
using Query::Internal::Base::SuffixEntry;

void U32(std::string& b, uint32_t v) { vntest::AppendU32(b, v); }
void U16(std::string& b, uint16_t v) { vntest::AppendU16(b, v); }

// Areas: 0 root { 1 { 2 }, 3 }.
std::string AreaData() {
  std::string b;
  U32(b, 4);    // recordCount
  U32(b, 24);   // recordTableOffset
  U32(b, 104);  // first section: empty
  U32(b, 0);
  U32(b, 104);  // second section: empty
  U32(b, 0);
  struct {
    int32_t parent;
    uint16_t desc, children;
  } r[] = {{-1, 3, 2}, {0, 1, 1}, {1, 0, 0}, {0, 0, 0}};
  for (auto& a : r) {
    U32(b, static_cast<uint32_t>(a.parent));
    U16(b, a.desc);
    U16(b, a.children);
    b.append(12, '\0');
  }
  return b;
}

// Header (296 bytes), section table at 296 (areas 0 and 1 without a section,
// 2 -> A, 3 -> B), section A's array at 360 (no directory), section B's at
// 372 with a directory at 380: root value [0, 2), branch 00 -> node with
// label 41 and value [1, 2) (the key "A" as big-endian units).
std::string IndexFile() {
  std::string b;
  U32(b, 4);    // sectionCount 4, listFlag byte 0
  U32(b, 296);  // sectionTableOffset
  std::string attrs = "NAME", gen = "CHN-hanzi-vordex", param = "qdx-7";
  b += attrs + std::string(32 - attrs.size(), '\0');
  b += gen + std::string(128 - gen.size(), '\0');
  b += param + std::string(128 - param.size(), '\0');
  EXPECT_EQ(296u, b.size());
  for (int i = 0; i < 2; ++i) {
    U32(b, 0);
    U32(b, 0);
    U32(b, 0);
    U32(b, 0);
  }
  U32(b, 12);
  U32(b, 360);
  U32(b, 0);
  U32(b, 0);  // A: 3 entries
  U32(b, 8);
  U32(b, 372);
  U32(b, 29);
  U32(b, 380);  // B: 2 entries, 29-byte directory
  U32(b, 5 << 8 | 0);
  U32(b, 7 << 8 | 1);
  U32(b, 5 << 8 | 2);
  U32(b, 9 << 8 | 0);
  U32(b, 9 << 8 | 3);
  std::string dir;
  U32(dir, 1 | 1u << 24);                 // tag 1, pointer width 1
  dir += std::string("\x00\x08\x01", 3);  // root: no label, value 8, 1 branch
  U32(dir, 0);
  U32(dir, 2);                                // value [0, 2)
  dir += std::string("\x00", 1);              // branch byte 00
  dir += std::string("\x11", 1);              // child at 17
  dir += std::string("\x01\x08\x00\x41", 4);  // label "41", value 8, no branch
  U32(dir, 1);
  U32(dir, 2);  // value [1, 2)
  EXPECT_EQ(29u, dir.size());
  return b + dir;
}

class SuffixIndexReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vntest::WriteFile(dir.File("query.ada"), AreaData()));
    ASSERT_TRUE(vntest::WriteFile(dir.File("x_sfx.idx"), IndexFile()));
  }
  std::string Ada() { return dir.File("query.ada"); }
  std::string Idx() { return dir.File("x_sfx.idx"); }
  vntest::TempDir dir;
};

TEST_F(SuffixIndexReaderTest, ReadsHeaderAndGeneratorTexts) {
  SuffixIndexReader r;
  ASSERT_TRUE(r.Open(Idx().c_str(), Ada().c_str()).ok());
  EXPECT_EQ(4, r.sectionCount);
  EXPECT_EQ(296u, r.sectionTableOffset);
  EXPECT_TRUE(r.listFlag);
  SuffixIndexGeneratorTexts t;
  ASSERT_TRUE(Query::Internal::ReadSuffixIndexGeneratorTexts(Idx().c_str(), t));
  EXPECT_STREQ("NAME", t.attributeNames);
  EXPECT_STREQ("CHN-hanzi-vordex", t.generatorName);
  EXPECT_STREQ("qdx-7", t.generatorParameter);

  // Fields without a terminator are cut at their last byte; a non-zero top
  // byte clears the list flag.
  std::string full = IndexFile();
  full[3] = 1;
  full.replace(8, 32, std::string(32, 'a'));
  full.replace(40, 128, std::string(128, 'g'));
  full.replace(168, 128, std::string(128, 'p'));
  ASSERT_TRUE(vntest::WriteFile(Idx(), full));
  ASSERT_TRUE(Query::Internal::ReadSuffixIndexGeneratorTexts(Idx().c_str(), t));
  EXPECT_EQ(std::string(31, 'a'), t.attributeNames);
  EXPECT_EQ(std::string(127, 'g'), t.generatorName);
  EXPECT_EQ(std::string(127, 'p'), t.generatorParameter);
  ASSERT_TRUE(r.Open(Idx().c_str(), Ada().c_str()).ok());
  EXPECT_FALSE(r.listFlag);
}

TEST_F(SuffixIndexReaderTest, SelectsSectionsUpAndDownTheHierarchy) {
  SuffixIndexReader r;
  ASSERT_TRUE(r.Open(Idx().c_str(), Ada().c_str()).ok());
  struct Case {
    int32_t area;
    bool ok;
    std::vector<uint32_t> counts;  // entries per selected section
  } cases[] = {
      {2, true, {3}},                      // its own section
      {3, true, {2}},  {0, true, {3, 2}},  // no section up the chain: the descendants', pre-order
      {1, true, {3}},                      // the root has none either: its descendant 2
      {4, false, {}},                      // = sectionCount
      {-1, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    EXPECT_EQ(c.ok, r.SelectArea(c.area));
    std::vector<uint32_t> counts;
    for (uint32_t s = 0; s < r.SectionCount(); ++s) counts.push_back(r.Section(s)->Count());
    EXPECT_EQ(c.counts, counts);
    EXPECT_EQ(c.ok ? c.area : -1, r.currentArea);
  }
}

TEST_F(SuffixIndexReaderTest, DecodesEntriesAndPrefixRanges) {
  SuffixIndexReader r;
  ASSERT_TRUE(r.Open(Idx().c_str(), Ada().c_str()).ok());
  ASSERT_TRUE(r.SelectArea(0));
  auto* a = r.Section(0);
  auto* b = r.Section(1);
  SuffixEntry e[3];
  ASSERT_TRUE(a->Read(0, 3, e));
  EXPECT_EQ(5u, e[0].nameId);
  EXPECT_EQ(0u, e[0].bytePos);
  EXPECT_EQ(7u, e[1].nameId);
  EXPECT_EQ(2u, e[1].bytePos);
  EXPECT_EQ(4u, e[2].bytePos);
  EXPECT_TRUE(a->Read(3, 0, nullptr));
  EXPECT_FALSE(a->Read(2, 2, e));
  EXPECT_FALSE(a->Read(0, 1, nullptr));

  const uint8_t keyA[] = {0, 0x41, 0, 0x42}, keyB[] = {0, 0x42};
  uint32_t length = 4, lo = 9, hi = 9;
  ASSERT_TRUE(a->PrefixRange(keyA, length, lo, hi));  // no directory: everything
  EXPECT_EQ(0u, length);
  EXPECT_EQ(0u, lo);
  EXPECT_EQ(3u, hi);
  length = 4;
  ASSERT_TRUE(b->PrefixRange(keyA, length, lo, hi));  // "A" then "B": the node of "A"
  EXPECT_EQ(2u, length);
  EXPECT_EQ(1u, lo);
  EXPECT_EQ(2u, hi);
  length = 2;
  ASSERT_TRUE(b->PrefixRange(keyB, length, lo, hi));  // inside no label: the root
  EXPECT_EQ(0u, length);
  EXPECT_EQ(0u, lo);
  EXPECT_EQ(2u, hi);
  length = 0;
  ASSERT_TRUE(b->PrefixRange(nullptr, length, lo, hi));
  length = 2;
  EXPECT_FALSE(b->PrefixRange(nullptr, length, lo, hi));
}

TEST_F(SuffixIndexReaderTest, ReadsAcrossBlocksDecodeEveryEntry) {
  // One section (area 2) of 1300 entries: reads longer than a block of 512
  // entries, beginning inside one, and past the end.
  constexpr uint32_t kEntries = 1300;
  std::string b = IndexFile().substr(0, 296);
  for (int i = 0; i < 2; ++i) {
    U32(b, 0);
    U32(b, 0);
    U32(b, 0);
    U32(b, 0);
  }
  U32(b, 4 * kEntries);
  U32(b, 360);
  U32(b, 0);
  U32(b, 0);
  U32(b, 0);
  U32(b, 0);
  U32(b, 0);
  U32(b, 0);
  for (uint32_t i = 0; i < kEntries; ++i) U32(b, (3 * i + 1) << 8 | i % 7);
  ASSERT_TRUE(vntest::WriteFile(dir.File("big_sfx.idx"), b));
  SuffixIndexReader r;
  ASSERT_TRUE(r.Open(dir.File("big_sfx.idx").c_str(), Ada().c_str()).ok());
  ASSERT_TRUE(r.SelectArea(2));
  auto* a = r.Section(0);
  ASSERT_EQ(kEntries, a->Count());
  const struct {
    uint32_t first, count;
  } reads[] = {{0, kEntries}, {1, 512}, {1, 513}, {787, 513}, {kEntries - 1, 1}};
  for (const auto& c : reads) {
    SCOPED_TRACE(::testing::Message() << c.first << " + " << c.count);
    std::vector<SuffixEntry> e(c.count);
    ASSERT_TRUE(a->Read(c.first, c.count, e.data()));
    for (uint32_t j = 0; j < c.count; ++j) {
      const uint32_t i = c.first + j;
      ASSERT_EQ(3 * i + 1, e[j].nameId) << i;
      ASSERT_EQ(2 * (i % 7), e[j].bytePos) << i;
    }
  }
  std::vector<SuffixEntry> e(kEntries + 1);
  EXPECT_FALSE(a->Read(0, kEntries + 1, e.data()));
  EXPECT_FALSE(a->Read(788, 513, e.data()));
}

TEST_F(SuffixIndexReaderTest, RefusalsNameTheFileAndTheFault) {
  using VnBase::StatusCode;
  const std::string valid = IndexFile();
  std::string noSections = valid, noTable = valid;
  noSections.replace(0, 4, std::string("\0\0\0\x01", 4));  // list flag set, no section
  noTable.replace(4, 4, std::string(4, '\0'));
  const vntest::DamagedFile cases[] = {
      {"empty", "", StatusCode::kCorrupt, 0},
      {"cut header", valid.substr(0, 295), StatusCode::kCorrupt, 295},
      {"section count 0", noSections, StatusCode::kCorrupt, 0},
      {"section table offset 0", noTable, StatusCode::kCorrupt, 4},
  };
  int n = 0;
  for (const vntest::DamagedFile& c : cases) {
    SCOPED_TRACE(c.what);
    // A file of its own for each case: the block cache tells files apart.
    const std::string path = dir.File("damaged" + std::to_string(n++) + "_sfx.idx");
    ASSERT_TRUE(vntest::WriteFile(path, c.bytes));
    SuffixIndexReader r;
    EXPECT_TRUE(vntest::IsRefusal(r.Open(path.c_str(), Ada().c_str()), c.code, path, c.offset));
    EXPECT_EQ(0, r.sectionCount);
    EXPECT_FALSE(r.File().IsOpen());
  }
  // The area data's refusal is its own, naming its file.
  SuffixIndexReader r;
  const std::string missingIndex = dir.File("missing_sfx.idx");
  const std::string missingArea = dir.File("missing.ada");
  const std::string cutArea = dir.File("cut.ada");
  ASSERT_TRUE(vntest::WriteFile(cutArea, AreaData().substr(0, 20)));
  EXPECT_TRUE(vntest::IsRefusal(r.Open(missingIndex.c_str(), Ada().c_str()), StatusCode::kNotFound,
                                missingIndex, vntest::kNoOffset));
  EXPECT_TRUE(vntest::IsRefusal(r.Open(Idx().c_str(), missingArea.c_str()), StatusCode::kNotFound,
                                missingArea, vntest::kNoOffset));
  EXPECT_TRUE(
      vntest::IsRefusal(r.Open(Idx().c_str(), cutArea.c_str()), StatusCode::kCorrupt, cutArea, 20));
  EXPECT_FALSE(r.File().IsOpen());
  EXPECT_TRUE(r.Open(Idx().c_str(), Ada().c_str()).ok());
}

TEST_F(SuffixIndexReaderTest, RefusesBadHeadersAndRanges) {
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;
    bool opens;
  } cases[] = {
      {"section count 0", 0, std::string("\0\0\0\0", 4), false},
      {"section table 0", 4, std::string("\0\0\0\0", 4), false},
      {"directory end past the array", 380 + 11, std::string("\x03", 1), true},
      {"directory begin after end", 380 + 7, std::string("\x05", 1), true},
      {"array past the file", 296 + 52, std::string("\xFF\xFF\x00\x00", 4), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string f = IndexFile();
    f.replace(c.at, c.bytes.size(), c.bytes);
    ASSERT_TRUE(vntest::WriteFile(Idx(), f));
    SuffixIndexReader r;
    ASSERT_EQ(c.opens, r.Open(Idx().c_str(), Ada().c_str()).ok());
    if (!c.opens) continue;
    if (!r.SelectArea(3)) continue;  // a window past the end refuses the area
    uint32_t length = 0, lo, hi;
    EXPECT_FALSE(r.Section(0)->PrefixRange(nullptr, length, lo, hi));
  }
  SuffixIndexReader r;
  EXPECT_FALSE(r.Open(Idx().c_str(), dir.File("missing.ada").c_str()).ok());
  EXPECT_FALSE(r.Open(dir.File("missing.idx").c_str(), Ada().c_str()).ok());
}

TEST_F(SuffixIndexReaderTest, TruncatedAndScrambledFilesNeverCrash) {
  const std::string full = IndexFile();
  for (size_t n = 0; n <= full.size(); ++n) {
    for (int flip = 0; flip < 2; ++flip) {
      std::string f = full.substr(0, n);
      if (flip && n > 0) f[(n * 7919) % n] ^= 0x5A;
      ASSERT_TRUE(vntest::WriteFile(Idx(), f));
      SuffixIndexReader r;
      if (!r.Open(Idx().c_str(), Ada().c_str()).ok()) continue;
      for (int32_t area = -1; area <= 4; ++area) {
        if (!r.SelectArea(area)) continue;
        for (uint32_t s = 0; s < r.SectionCount(); ++s) {
          SuffixEntry e[4];
          const uint32_t count = r.Section(s)->Count();
          r.Section(s)->Read(0, count < 4 ? count : 4, e);
          const uint8_t key[] = {0, 0x41, 0, 0x41};
          uint32_t length = 4, lo, hi;
          r.Section(s)->PrefixRange(key, length, lo, hi);
        }
      }
    }
  }
}

}  // namespace
