// The term followers file written to disk, its records through a scratch
// file, is the one the encoder makes, and the scratch file is gone.
#include "indexer/term_next_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fake_query_data_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace Indexer {
namespace {

// Names of a few Chinese characters (code page 936), in two spans; each
// keyword is its own single term.
TEST(TermNextWriterTest, TheFileWrittenIsTheEncodedOne) {
  const char* units[] = {"\xD6\xD0", "\xB9\xFA", "\xC8\xCB", "\xC3\xF1", "\xD2\xF8"};
  std::mt19937 rng(9);
  vntest::FakeQueryDataReader source;
  TermNextInput in;
  in.nameCount = 200;
  in.generator.name = "CHN-hanzi-vordex";
  in.generator.attributeNames = "N";
  for (uint32_t id = 0; id < in.nameCount; ++id) {
    std::string name;
    for (uint32_t k = 2 + rng() % 4; k > 0; --k) name += units[rng() % 5];
    source.Set(id, "N", name);
    in.nameIds.push_back(id);
  }
  in.spanBounds = {0, 120, in.nameCount};
  in.threshold = 3;
  in.maxLength = 3;
  in.terms = [](const std::u16string& keyword, std::vector<std::u16string>& terms) {
    terms.assign(1, keyword);
  };
  std::string encoded;
  TermNextResult encodedResult;
  ASSERT_TRUE(EncodeTermNext(in, source, &encoded, &encodedResult))
      << encodedResult.status.message();
  EXPECT_GT(encodedResult.totals.keywords, 5u);
  vntest::TempDir dir;
  const TermNextResult written = WriteTermNext(dir.File("ZW_nxt.idx"), in, source);
  ASSERT_TRUE(written.ok()) << written.status.message();
  EXPECT_EQ(written.bytes, encoded.size());
  EXPECT_EQ(written.totals.keywords, encodedResult.totals.keywords);
  EXPECT_EQ(written.totals.followers, encodedResult.totals.followers);
  EXPECT_TRUE(vntest::ReadAll(dir.File("ZW_nxt.idx")) == encoded);
  size_t files = 0;  // the records' scratch file is gone
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename(), "ZW_nxt.idx");
    ++files;
  }
  EXPECT_EQ(files, 1u);
  EXPECT_FALSE(WriteTermNext(dir.File("missing/ZW_nxt.idx"), in, source).ok());
}

}  // namespace
}  // namespace Indexer
