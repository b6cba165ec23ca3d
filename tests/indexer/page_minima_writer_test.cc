// The page minima writer: files of sections at and past the limits of a
// level, decoded by the documented layout, against keys computed straight
// from the entries and ranks; the entries of a suffix index file as laid
// out; refusals write nothing.
#include "indexer/page_minima_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "indexer/rank_file_writer.h"
#include "mapdata/data_reader.h"
#include "sfx/char_postings_format.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using Indexer::PageMinimaInput;
using Indexer::PageMinimaResult;
using Indexer::WritePageMinima;
using vntest::U32At;

uint64_t U64At(const std::string& b, size_t at) {
  return U32At(b, at) | uint64_t{U32At(b, at + 4)} << 32;
}

// Sections held as entry values (nameId * 256 + charPos).
class VectorEntries : public Indexer::PageMinimaEntries {
 public:
  explicit VectorEntries(std::vector<std::vector<uint32_t>> sections)
      : sections_(std::move(sections)) {}
  uint32_t SectionCount() override { return static_cast<uint32_t>(sections_.size()); }
  uint32_t EntryCount(uint32_t s) override { return static_cast<uint32_t>(sections_[s].size()); }
  bool Read(uint32_t s, uint32_t first, uint32_t count, uint32_t* values) override {
    if (failAt_ != UINT32_MAX && first + count > failAt_) return false;
    std::copy_n(sections_[s].begin() + first, count, values);
    return true;
  }
  void FailFrom(uint32_t entry) { failAt_ = entry; }

 private:
  std::vector<std::vector<uint32_t>> sections_;
  uint32_t failAt_ = UINT32_MAX;
};

// The key of an entry as the format describes it, spelt out bit by bit.
uint64_t KeyOf(uint32_t value, const std::vector<uint32_t>* ranks) {
  const uint32_t id = value >> 8, pos = value & 0xFF;
  const uint64_t rank = ranks != nullptr && id < ranks->size() ? (*ranks)[id] : 0;
  return (pos != 0 ? uint64_t{1} << 56 : 0) | rank << 24 | id;
}

// Key i of level `level` (1 up): the smallest key of entries
// [i * 32^level, (i + 1) * 32^level), straight from the entries.
uint64_t Brute(const std::vector<uint32_t>& entries, uint32_t level, uint64_t i,
               const std::vector<uint32_t>* ranks) {
  uint64_t span = 1;
  for (uint32_t l = 0; l < level; ++l) span *= 32;
  uint64_t smallest = UINT64_MAX;
  for (uint64_t e = i * span; e < entries.size() && e < (i + 1) * span; ++e)
    smallest = std::min(smallest, KeyOf(entries[e], ranks));
  return smallest;
}

// The stamp of the rank file the rank file writer makes of `ranks`.
uint64_t RankFileStampOf(const std::vector<uint32_t>& ranks) {
  std::string bytes;
  EXPECT_TRUE(Indexer::EncodeRankFile(ranks, &bytes));
  return Query::Internal::CharPostingsFormat::Stamp(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                    bytes.size());
}

std::vector<uint32_t> RandomSection(std::mt19937& rng, uint32_t count, uint32_t names) {
  std::vector<uint32_t> s(count);
  for (uint32_t& v : s) v = (rng() % names) << 8 | (rng() % 3 == 0 ? 0 : rng() % 200);
  return s;
}

// Sections of 0, 1, 32, 33 and 1025 entries (one, one, one, two and three
// levels), with ranks for part of the names (the rest past the end: rank
// 0) and without a rank file: header, table and every key as the format
// says, the levels one after the other from the table's end; the rank
// file's size and stamp those of the bytes the rank file writer makes of
// the ranks (thousands of them, an odd number: the last 8-byte word of
// the stamp half a rank).
TEST(PageMinimaWriterTest, EveryKeyIsTheSmallestOfItsEntries) {
  std::mt19937 rng(5);
  const uint32_t kNames = 10000;
  std::vector<uint32_t> ranks(kNames / 2 + 1);
  for (uint32_t& r : ranks) r = rng() % 5 == 0 ? 0xFFFFFFFFu : rng() % 40;
  std::vector<std::vector<uint32_t>> sections;
  for (uint32_t count : {1025u, 0u, 1u, 32u, 33u})
    sections.push_back(RandomSection(rng, count, kNames));
  // Ties of rank broken by the id, a later position after every first one.
  sections.push_back({7u << 8 | 3, 9u << 8, 8u << 8 | 1});
  const std::vector<uint32_t> kLevels = {3, 0, 1, 1, 2, 1};
  for (bool ranked : {true, false}) {
    SCOPED_TRACE(ranked ? "ranked" : "no rank file");
    vntest::TempDir dir;
    PageMinimaInput in;
    in.suffixIndexSize = 0x0000000123456789ull;
    in.suffixIndexStamp = 0xFEDCBA9876543210ull;
    if (ranked) {
      in.rankFileName = "name.rnk";
      in.ranks = &ranks;
    }
    VectorEntries entries(sections);
    const PageMinimaResult r = WritePageMinima(dir.File("m"), in, entries);
    ASSERT_TRUE(r.ok()) << r.status.ToString();
    const std::string b = vntest::ReadAll(dir.File("m"));
    EXPECT_EQ(r.bytes, b.size());
    ASSERT_GE(b.size(), 72u);
    EXPECT_EQ("VNPM", b.substr(0, 4));
    EXPECT_EQ(1u, U32At(b, 4));
    EXPECT_EQ(in.suffixIndexSize, U64At(b, 8));
    EXPECT_EQ(in.suffixIndexStamp, U64At(b, 16));
    EXPECT_EQ(ranked ? 4 * ranks.size() : 0u, U64At(b, 24));
    EXPECT_EQ(ranked ? RankFileStampOf(ranks) : 0u, U64At(b, 32));
    EXPECT_EQ(ranked ? std::string("name.rnk") + std::string(8, '\0') : std::string(16, '\0'),
              b.substr(40, 16));
    EXPECT_EQ(32u, U32At(b, 56));
    EXPECT_EQ(sections.size(), U32At(b, 60));
    EXPECT_EQ(72u, U32At(b, 64));
    EXPECT_EQ(0u, U32At(b, 68));
    uint64_t at = 72 + 16 * sections.size();
    uint64_t keys = 0;
    for (size_t s = 0; s < sections.size(); ++s) {
      SCOPED_TRACE("section " + std::to_string(s));
      const size_t record = 72 + 16 * s;
      EXPECT_EQ(sections[s].size(), U32At(b, record));
      ASSERT_EQ(kLevels[s], U32At(b, record + 4));
      EXPECT_EQ(at, U32At(b, record + 8));
      EXPECT_EQ(0u, U32At(b, record + 12));
      uint64_t span = 32;
      for (uint32_t level = 1; level <= kLevels[s]; ++level, span *= 32) {
        const uint64_t count = (sections[s].size() + span - 1) / span;
        EXPECT_EQ(level == kLevels[s], count == 1) << "the last level holds one key";
        for (uint64_t i = 0; i < count; ++i, at += 8) {
          ASSERT_LE(at + 8, b.size());
          EXPECT_EQ(Brute(sections[s], level, i, ranked ? &ranks : nullptr), U64At(b, at))
              << "level " << level << " key " << i;
        }
        keys += count;
      }
    }
    EXPECT_EQ(at, b.size()) << "nothing after the last level";
    EXPECT_EQ(keys, r.totals.keys);
    EXPECT_EQ(1025u + 1 + 32 + 33 + 3, r.totals.entries);
  }
}

// The other-column key of key i of level `level`: the smallest key of the
// entries it covers whose name is of another column (by `firsts`) than
// the name of the smallest one; all ones when there is none.
uint64_t BruteOther(const std::vector<uint32_t>& entries, uint32_t level, uint64_t i,
                    const std::vector<uint32_t>& firsts) {
  auto column = [&](uint64_t key) {
    size_t c = 0;
    while (c + 1 < firsts.size() && firsts[c + 1] <= (key & 0xFFFFFF)) ++c;
    return c;
  };
  uint64_t span = 1;
  for (uint32_t l = 0; l < level; ++l) span *= 32;
  const uint64_t least = Brute(entries, level, i, nullptr);
  uint64_t other = UINT64_MAX;
  for (uint64_t e = i * span; e < entries.size() && e < (i + 1) * span; ++e)
    if (column(KeyOf(entries[e], nullptr)) != column(least))
      other = std::min(other, KeyOf(entries[e], nullptr));
  return other;
}

// With names of three columns: version 2, the column table right after
// the section table, each section's other-column keys right after its
// levels, level by level, each the brute force's; one column or none
// writes version 1 without them.
TEST(PageMinimaWriterTest, OtherColumnKeysAreTheSmallestOfAnotherColumn) {
  std::mt19937 rng(9);
  const std::vector<uint32_t> firsts = {0, 3000, 3100};
  std::vector<std::vector<uint32_t>> sections;
  for (uint32_t count : {1500u, 0u, 40u}) sections.push_back(RandomSection(rng, count, 10000));
  // Every entry of one column: no other-column key.
  sections.push_back({3050u << 8, 3001u << 8 | 4, 3099u << 8});
  const std::vector<uint32_t> kLevels = {3, 0, 2, 1};
  vntest::TempDir dir;
  PageMinimaInput in;
  in.columnFirsts = &firsts;
  VectorEntries entries(sections);
  const PageMinimaResult r = WritePageMinima(dir.File("m"), in, entries);
  ASSERT_TRUE(r.ok()) << r.status.ToString();
  const std::string b = vntest::ReadAll(dir.File("m"));
  EXPECT_EQ(2u, U32At(b, 4));
  const size_t columns = 72 + 16 * sections.size();
  EXPECT_EQ(columns, U32At(b, 68));
  ASSERT_EQ(3u, U32At(b, columns));
  for (size_t c = 0; c < firsts.size(); ++c) EXPECT_EQ(firsts[c], U32At(b, columns + 4 + 4 * c));
  uint64_t at = columns + 4 + 4 * firsts.size();
  for (size_t s = 0; s < sections.size(); ++s) {
    SCOPED_TRACE("section " + std::to_string(s));
    const size_t record = 72 + 16 * s;
    ASSERT_EQ(kLevels[s], U32At(b, record + 4));
    EXPECT_EQ(at, U32At(b, record + 8));
    uint64_t keys = 0;
    for (uint64_t span = 32, l = 0; l < kLevels[s]; ++l, span *= 32)
      keys += (sections[s].size() + span - 1) / span;
    at += 8 * keys;
    EXPECT_EQ(kLevels[s] == 0 ? 0u : at, U32At(b, record + 12));
    uint64_t span = 32;
    for (uint32_t level = 1; level <= kLevels[s]; ++level, span *= 32) {
      for (uint64_t i = 0; i < (sections[s].size() + span - 1) / span; ++i, at += 8) {
        ASSERT_LE(at + 8, b.size());
        EXPECT_EQ(BruteOther(sections[s], level, i, firsts), U64At(b, at))
            << "level " << level << " key " << i;
      }
    }
  }
  EXPECT_EQ(at, b.size()) << "nothing after the last other-column keys";
  for (const std::vector<uint32_t>& one : {std::vector<uint32_t>{0}, std::vector<uint32_t>{}}) {
    in.columnFirsts = &one;
    VectorEntries again(sections);
    ASSERT_TRUE(WritePageMinima(dir.File("v1"), in, again).ok());
    in.columnFirsts = nullptr;
    VectorEntries plain(sections);
    ASSERT_TRUE(WritePageMinima(dir.File("plain"), in, plain).ok());
    EXPECT_EQ(vntest::ReadAll(dir.File("plain")), vntest::ReadAll(dir.File("v1")))
        << one.size() << " columns";
  }
}

// The worked example of docs/formats/page_minima.md, byte for byte.
TEST(PageMinimaWriterTest, WritesTheDocumentedExample) {
  const std::vector<uint32_t> ranks = {5, 2, 2, 9};
  PageMinimaInput in;
  in.suffixIndexSize = 1000;
  in.suffixIndexStamp = 0x0123456789ABCDEFull;
  in.rankFileName = "name.rnk";
  in.ranks = &ranks;
  VectorEntries entries(std::vector<std::vector<uint32_t>>{{3u << 8, 1u << 8 | 2, 2u << 8}, {}});
  vntest::TempDir dir;
  ASSERT_TRUE(WritePageMinima(dir.File("m"), in, entries).ok());
  const uint8_t kExample[] = {
      0x56, 0x4E, 0x50, 0x4D, 0x01, 0x00, 0x00, 0x00,  // magic, version
      0xE8, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // suffixIndexSize
      0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,  // suffixIndexStamp
      0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // rankFileSize
      0x86, 0x03, 0xDD, 0xB4, 0xA4, 0x61, 0x27, 0x08,  // rankFileStamp
      0x6E, 0x61, 0x6D, 0x65, 0x2E, 0x72, 0x6E, 0x6B,  // rankFileName
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
      0x20, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // fanout, sectionCount
      0x48, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // sectionTableOffset, zero
      0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // section 0
      0x68, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // section 1
      0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
      0x02, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,  // section 0, level 1
  };
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kExample), sizeof kExample),
            vntest::ReadAll(dir.File("m")));
}

// The worked example with columns (ids 0 and 1 in column 0, 2 and 3 in
// column 1) of docs/formats/page_minima.md, byte for byte.
TEST(PageMinimaWriterTest, WritesTheDocumentedExampleWithColumns) {
  const std::vector<uint32_t> ranks = {5, 2, 2, 9};
  const std::vector<uint32_t> firsts = {0, 2};
  PageMinimaInput in;
  in.suffixIndexSize = 1000;
  in.suffixIndexStamp = 0x0123456789ABCDEFull;
  in.rankFileName = "name.rnk";
  in.ranks = &ranks;
  in.columnFirsts = &firsts;
  VectorEntries entries(std::vector<std::vector<uint32_t>>{{3u << 8, 1u << 8 | 2, 2u << 8}, {}});
  vntest::TempDir dir;
  ASSERT_TRUE(WritePageMinima(dir.File("m"), in, entries).ok());
  const uint8_t kExample[] = {
      0x56, 0x4E, 0x50, 0x4D, 0x02, 0x00, 0x00, 0x00,  // magic, version 2
      0xE8, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // suffixIndexSize
      0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,  // suffixIndexStamp
      0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // rankFileSize
      0x86, 0x03, 0xDD, 0xB4, 0xA4, 0x61, 0x27, 0x08,  // rankFileStamp
      0x6E, 0x61, 0x6D, 0x65, 0x2E, 0x72, 0x6E, 0x6B,  // rankFileName
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
      0x20, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // fanout, sectionCount
      0x48, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00,  // sectionTableOffset, columnTableOffset
      0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // section 0
      0x74, 0x00, 0x00, 0x00, 0x7C, 0x00, 0x00, 0x00,  //   levels 116, others 124
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // section 1
      0x84, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
      0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // columns: 2, first ids 0,
      0x02, 0x00, 0x00, 0x00,                          //   2
      0x02, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,  // section 0, level 1, key 0
      0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,  //   its other-column key
  };
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kExample), sizeof kExample),
            vntest::ReadAll(dir.File("m")));
}

// The entries of a suffix index file laid out by hand: a section of its
// own, an area without one, a section of four entries; a section or a
// section table past the end of the file is refused.
TEST(PageMinimaWriterTest, ReadsTheSectionsOfASuffixIndexFile) {
  std::string b(296, '\0');
  vntest::PutU32At(b, 0, 3);
  vntest::PutU32At(b, 4, 296);
  b.resize(296 + 48 + 24, '\0');
  const uint32_t sa0 = 296 + 48, sa2 = sa0 + 8;
  const uint32_t records[3][2] = {{8, sa0}, {0, 0}, {16, sa2}};
  for (uint32_t s = 0; s < 3; ++s) {
    vntest::PutU32At(b, 296 + 16 * s, records[s][0]);
    vntest::PutU32At(b, 296 + 16 * s + 4, records[s][1]);
  }
  for (uint32_t e = 0; e < 6; ++e) vntest::PutU32At(b, sa0 + 4 * e, 0x100 * (e + 1) + e);
  vntest::TempDir dir;
  ASSERT_TRUE(vntest::WriteFile(dir.File("x_sfx.idx"), b));
  Query::Utility::FileDataReader file;
  ASSERT_TRUE(file.Open(dir.File("x_sfx.idx").c_str()).ok());
  Indexer::SuffixIndexFileEntries entries;
  ASSERT_TRUE(entries.Attach(file));
  EXPECT_EQ(3u, entries.SectionCount());
  EXPECT_EQ(2u, entries.EntryCount(0));
  EXPECT_EQ(0u, entries.EntryCount(1));
  EXPECT_EQ(4u, entries.EntryCount(2));
  uint32_t v[4] = {};
  ASSERT_TRUE(entries.Read(2, 1, 3, v));
  EXPECT_EQ((std::vector<uint32_t>{0x403, 0x504, 0x605}), std::vector<uint32_t>(v, v + 3));
  EXPECT_FALSE(entries.Read(2, 2, 3, v)) << "past the section's end";
  // A section whose array passes the end of the file is refused.
  vntest::PutU32At(b, 296 + 32, 20);
  ASSERT_TRUE(vntest::WriteFile(dir.File("y_sfx.idx"), b));
  Query::Utility::FileDataReader cut;
  ASSERT_TRUE(cut.Open(dir.File("y_sfx.idx").c_str()).ok());
  EXPECT_FALSE(entries.Attach(cut));
  // So is a section table past the end of the file.
  vntest::PutU32At(b, 296 + 32, 16);
  vntest::PutU32At(b, 0, 30);
  ASSERT_TRUE(vntest::WriteFile(dir.File("z_sfx.idx"), b));
  Query::Utility::FileDataReader table;
  ASSERT_TRUE(table.Open(dir.File("z_sfx.idx").c_str()).ok());
  EXPECT_FALSE(entries.Attach(table));
}

// A rank file name too long, a name without ranks or ranks without a
// name, columns not ascending from 0 or too many are refused before
// anything is written; entries that cannot be read
// fail the write.
TEST(PageMinimaWriterTest, RefusesWhatTheHeaderCannotSay) {
  std::vector<uint32_t> ranks = {1, 2};
  struct Case {
    const char* what;
    std::string name;
    const std::vector<uint32_t>* ranks;
    VnBase::StatusCode code;
    const std::vector<uint32_t>* columns = nullptr;
  };
  const std::vector<uint32_t> fromOne = {1, 5}, twice = {0, 5, 5};
  std::vector<uint32_t> tooMany(1025);
  for (uint32_t i = 0; i < tooMany.size(); ++i) tooMany[i] = i;
  const Case cases[] = {
      {"name of 17 bytes", std::string(13, 'a') + ".rnk", &ranks,
       VnBase::StatusCode::kInvalidArgument},
      {"name without ranks", "name.rnk", nullptr, VnBase::StatusCode::kInvalidArgument},
      {"ranks without a name", "", &ranks, VnBase::StatusCode::kInvalidArgument},
      {"columns not from 0", "", nullptr, VnBase::StatusCode::kInvalidArgument, &fromOne},
      {"a column beginning twice", "", nullptr, VnBase::StatusCode::kInvalidArgument, &twice},
      {"1025 columns", "", nullptr, VnBase::StatusCode::kInvalidArgument, &tooMany},
  };
  vntest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageMinimaInput in;
    in.rankFileName = c.name;
    in.ranks = c.ranks;
    in.columnFirsts = c.columns;
    VectorEntries entries(std::vector<std::vector<uint32_t>>{{1u << 8}});
    const PageMinimaResult r = WritePageMinima(dir.File("m"), in, entries);
    EXPECT_EQ(c.code, r.status.code()) << r.status.ToString();
    EXPECT_FALSE(std::filesystem::exists(dir.File("m")));
  }
  PageMinimaInput in;
  VectorEntries entries({std::vector<uint32_t>(5000, 1u << 8)});
  entries.FailFrom(4500);
  const PageMinimaResult r = WritePageMinima(dir.File("m"), in, entries);
  EXPECT_EQ(VnBase::StatusCode::kIoError, r.status.code()) << r.status.ToString();
  EXPECT_EQ(0u, r.bytes);
}

}  // namespace
