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
#include "sfx/suffix_index_stamp.h"
#include "tests/support/fake_query_data_reader.h"
#include "tests/support/temp_dir.h"

namespace {

uint64_t RankFileStampOf(const std::vector<uint32_t>& ranks) {
  std::string bytes;
  EXPECT_TRUE(Indexer::EncodeRankFile(ranks, &bytes));
  return Query::Internal::CharPostingsFormat::Stamp(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                    bytes.size());
}

class PageMinimaTest : public ::testing::Test {
 protected:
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
  void WriteAndOpen(const std::string& name, const std::vector<uint32_t>* ranks) {
    Indexer::PageMinimaInput in;
    ASSERT_TRUE(
        Query::Internal::SuffixIndexStamp(index_.c_str(), in.suffixIndexSize, in.suffixIndexStamp));
    in.rankFileName = name;
    in.ranks = ranks;
    Indexer::SuffixIndexFileEntries entries;
    ASSERT_TRUE(entries.Attach(file_));
    const std::string path = dir_.File("PY_min.idx");
    ASSERT_TRUE(Indexer::WritePageMinima(path, in, entries).ok());
    const VnBase::Status opened = minima_.Open(path.c_str(), file_, 1);
    ASSERT_TRUE(opened.ok()) << opened.ToString();
  }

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
  ASSERT_NE(stamp, RankFileStampOf(others));
  struct Case {
    const char* what;
    std::string name;
    uint64_t size, stamp;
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
  minima_.Close();
  EXPECT_FALSE(minima_.HoldsRanksOf("name.rnk", 20, stamp)) << "closed";
}

TEST_F(PageMinimaTest, WithoutARankFileServesOnlyNoRankFile) {
  WriteAndOpen("", nullptr);
  EXPECT_TRUE(minima_.HoldsRanksOf("", 0, 0));
  EXPECT_FALSE(minima_.HoldsRanksOf("", 0, RankFileStampOf({})));
  EXPECT_FALSE(minima_.NamesRankFile("name.rnk", 0));
}

}  // namespace
