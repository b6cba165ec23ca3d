// The page minima reader on files the writer wrote for a suffix index: the
// rank file they serve is the one of the recorded name, size and content
// stamp, each compared.
#include "sfx/page_minima.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexer/page_minima_writer.h"
#include "indexer/rank_file_writer.h"
#include "indexer/suffix_index_writer.h"
#include "sfx/char_postings_format.h"
#include "sfx/page_minima_format.h"
#include "sfx/suffix_index_stamp.h"
#include "tests/support/fake_query_data_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// The stamp is taken over the encoded bytes in memory, so a test can have the stamp of ranks that
// were never written to disk. EXPECT is used because an ASSERT cannot stand in a function that
// returns a value.
uint64_t RankFileStampOf(const std::vector<uint32_t>& ranks) {
  std::string bytes;
  EXPECT_TRUE(Indexer::EncodeRankFile(ranks, &bytes));
  return Query::Internal::CharPostingsFormat::Stamp(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                    bytes.size());
}

class PageMinimaTest : public ::testing::Test {
 protected:
  // Five names of one character each, ids 0 to 4, all in one section. The index must be on disk
  // before WriteAndOpen, which takes its size and stamp from the file.
  void SetUp() override {
    for (uint32_t id = 0; id < 5; ++id) source_.Set(id, "N", std::string(1, char('A' + id)));
    index_ = dir_.File("PY_sfx.idx");
    Indexer::SuffixIndexInput sx;
    sx.generator = {"CHN-hanzi-vordex", "N", ""};
    sx.areaCount = 1;
    sx.sections = {{0, {0, 1, 2, 3, 4}}};
    ASSERT_TRUE(Indexer::WriteSuffixIndex(index_, sx, source_).ok());
    ASSERT_TRUE(file_.Open(index_.c_str()).ok());
  }

  // Minima written for the index with `ranks` of the rank file `name`
  // (empty: none), opened.
  void WriteAndOpen(const std::string& name, const std::vector<uint32_t>* ranks,
                    const std::vector<uint32_t>* columns = nullptr) {
    Indexer::PageMinimaInput in;
    in.columnFirsts = columns;
    ASSERT_TRUE(
        Query::Internal::SuffixIndexStamp(index_.c_str(), in.suffixIndexSize, in.suffixIndexStamp));
    in.rankFileName = name;
    in.ranks = ranks;
    // The writer takes the suffix entries from the open index, so file_ has to be open by now.
    Indexer::SuffixIndexFileEntries entries;
    ASSERT_TRUE(entries.Attach(file_));
    const std::string path = Path();
    ASSERT_TRUE(Indexer::WritePageMinima(path, in, entries).ok());
    const VnBase::Status opened = minima_.Open(path.c_str(), file_, 1);
    ASSERT_TRUE(opened.ok()) << opened.ToString();
  }

  // The same path on each call: a second WriteAndOpen replaces the minima of the first, and the
  // damaged copies go there too.
  std::string Path() const { return dir_.File("PY_min.idx"); }

  // Declared first and so destroyed last, after the readers of the files inside it.
  vntest::TempDir dir_;
  vntest::FakeQueryDataReader source_;
  std::string index_;
  Query::Utility::FileDataReader file_;
  Query::Internal::PageMinima minima_;
};

TEST_F(PageMinimaTest, ServesTheRankFileOfTheRecordedNameSizeAndStamp) {
  const std::vector<uint32_t> ranks = {4, 3, 2, 1, 0};
  const std::vector<uint32_t> others = {0, 1, 2, 3, 4};
  WriteAndOpen("name.rnk", &ranks);
  const uint64_t stamp = RankFileStampOf(ranks);
  // Were the two stamps equal, the case of other ranks below would prove nothing.
  ASSERT_NE(stamp, RankFileStampOf(others));
  struct Case {
    const char* what;
    std::string name;
    uint64_t size, stamp;
    // `names` needs only the name and size to match, `holds` the stamp as well. Five ranks of 4
    // bytes make the size 20, so 24 fails both, while a wrong stamp fails only `holds`.
    bool names, holds;
  };
  const Case cases[] = {
      {"the rank file written with", "name.rnk", 20, stamp, true, true},
      {"other ranks of the same size", "name.rnk", 20, RankFileStampOf(others), true, false},
      {"a stamp that could not be taken", "name.rnk", 20, 0, true, false},
      {"another size", "name.rnk", 24, stamp, false, false},
      {"another name", "enm.rnk", 20, stamp, false, false},
      {"no rank file", "", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.names, minima_.NamesRankFile(c.name, c.size));
    EXPECT_EQ(c.holds, minima_.HoldsRanksOf(c.name, c.size, c.stamp));
  }
  // The same arguments held in the first case, so only the closing can change the answer.
  minima_.Close();
  EXPECT_FALSE(minima_.HoldsRanksOf("name.rnk", 20, stamp)) << "closed";
}

TEST_F(PageMinimaTest, WithoutARankFileServesOnlyNoRankFile) {
  WriteAndOpen("", nullptr);
  EXPECT_TRUE(minima_.HoldsRanksOf("", 0, 0));
  // Name and size agree with what was recorded; the stamp alone makes this fail.
  EXPECT_FALSE(minima_.HoldsRanksOf("", 0, RankFileStampOf({})));
  EXPECT_FALSE(minima_.NamesRankFile("name.rnk", 0));
}

}  // namespace

namespace {

// Names 0 and 1 of one column, 2 to 4 of another: the column table is
// read, and beside each key its other-column key; a file without columns
// has neither. A column table out of order is refused.
TEST_F(PageMinimaTest, ReadsTheColumnsAndOtherColumnKeys) {
  namespace fmt = Query::Internal::PageMinimaFormat;
  // The rank of a name is 4 minus its id, so the order by rank is the reverse of the order by id.
  const std::vector<uint32_t> ranks = {4, 3, 2, 1, 0};
  const std::vector<uint32_t> columns = {0, 2};
  // The cast gives both list elements one pointer type, without which the loop's list has no
  // deducible type.
  for (const std::vector<uint32_t>* c :
       {&columns, static_cast<const std::vector<uint32_t>*>(nullptr)}) {
    SCOPED_TRACE(c != nullptr ? "two columns" : "no columns");
    WriteAndOpen("name.rnk", &ranks, c);
    Query::Internal::PageMinima::Tree tree;
    ASSERT_TRUE(minima_.TreeOf(0, 5, tree));
    // Five entries fit in one run, so the tree is a single level holding a single key.
    ASSERT_EQ(1u, tree.levels);
    uint64_t key = 0, other = 0;
    ASSERT_TRUE(minima_.ReadKeys(tree, 1, 0, 1, &key));
    // Name 4 (rank 0) the least; name 1 (rank 3) the least of column 0.
    EXPECT_EQ(fmt::EntryKey(4, 0, 0), key);
    EXPECT_EQ(c != nullptr, tree.HasOthers());
    EXPECT_EQ(c != nullptr, minima_.ReadOthers(tree, 1, 0, 1, &other));
    // Name 4 holds the least key and lies in the second column, so the other key comes from names
    // 0 and 1, of ranks 4 and 3: name 1 wins.
    if (c != nullptr) {
      EXPECT_EQ(fmt::EntryKey(1, 0, 3), other);
    }
    // The second round reuses minima_, so the empty list also shows that the columns of the first
    // file are gone.
    EXPECT_EQ(c != nullptr ? columns : std::vector<uint32_t>{}, minima_.ColumnFirsts());
  }
  // The loop ended on a file without columns; this one has the table to be damaged.
  WriteAndOpen("name.rnk", &ranks, &columns);
  minima_.Close();
  std::string b = vntest::ReadAll(Path());
  const uint32_t table = vntest::U32At(b, fmt::kColumnTableOffsetOffset);
  // The table holds the column count, then the first ids: 2, 0, 2 here. The damages make it 2, 1,
  // 2, then 2, 0, 0, where the second column no longer begins above the first, then a count of 0;
  // the last moves the table's offset to the file's size.
  const struct {
    const char* what;
    uint32_t at, value;
  } damages[] = {
      {"a first column past 0", table + 4, 1},
      {"a column beginning before the one before", table + 8, 0},
      {"no column", table, 0},
      {"a table past the end", fmt::kColumnTableOffsetOffset, static_cast<uint32_t>(b.size())}};
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    // Each case starts from the whole bytes, so one damage at a time is tested.
    std::string damaged = b;
    vntest::PutU32At(damaged, d.at, d.value);
    ASSERT_TRUE(vntest::WriteFile(Path(), damaged));
    const VnBase::Status opened = minima_.Open(Path().c_str(), file_, 1);
    EXPECT_EQ(VnBase::StatusCode::kCorrupt, opened.code()) << opened.ToString();
    // A refused open leaves the reader closed, so the next round can open without a Close.
    EXPECT_FALSE(minima_.IsOpen());
  }
}

}  // namespace
