// Opening a keypad search: the pad's refusals name the pad, its kind and
// the header field at fault; past the pad, the suffix index's refusals
// are the index's own.
#include "kpad/keypad_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexer/suffix_index_writer.h"
#include "kpad/pad_format.h"
#include "sfx/suffix_index_format.h"
#include "tests/support/fake_query_data_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/refusal.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::Internal::KeypadSearch;
using VnBase::StatusCode;
namespace fmt = Query::Internal::PadFormat;

// The pad header: one area, one category, the alphabet "AB", the cell
// table after it (one empty cell).
std::string PadBytes(uint32_t alphabetSize = 2) {
  std::string b;
  vntest::AppendU32(b, 1);
  vntest::AppendU32(b, 1);
  vntest::AppendU32(b, alphabetSize);
  vntest::AppendU32(b, fmt::kHeaderSize + 4);
  vntest::AppendU16(b, u'A');
  vntest::AppendU16(b, u'B');
  vntest::AppendU32(b, 0);
  vntest::AppendU32(b, 0);
  return b;
}

// Area data of one area, the root, without names.
std::string AreaData() {
  std::string b;
  for (uint32_t w : {1u, 24u, 44u, 0u, 44u, 0u, 0xFFFFFFFFu}) vntest::AppendU32(b, w);
  b.append(16, '\0');
  return b;
}

class KeypadSearchOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_.Set(0, "N", "AB");
    ada_ = dir_.File("query.ada");
    ASSERT_TRUE(vntest::WriteFile(ada_, AreaData()));
    index_ = dir_.File("x_sfx.idx");
    Indexer::SuffixIndexInput in;
    in.generator = {"CHN-hanzi-vordex", "N", ""};
    in.areaCount = 1;
    in.sections = {{0, {0}}};
    ASSERT_TRUE(Indexer::WriteSuffixIndex(index_, in, source_).ok());
  }

  vntest::TempDir dir_;
  vntest::FakeQueryDataReader source_;
  std::string ada_, index_;
};

TEST_F(KeypadSearchOpenTest, DamagedPadsAreRefused) {
  const std::string valid = PadBytes();
  const vntest::DamagedFile cases[] = {
      {"empty", "", StatusCode::kCorrupt, 0},
      {"cut header", valid.substr(0, 15), StatusCode::kCorrupt, 15},
      {"alphabet of 257", PadBytes(fmt::kMaxAlphabetSize + 1), StatusCode::kCorrupt,
       fmt::kAlphabetSizeOffset},
      {"alphabet past the end", valid.substr(0, 18), StatusCode::kCorrupt, fmt::kAlphabetOffset},
  };
  int n = 0;
  for (const vntest::DamagedFile& c : cases) {
    SCOPED_TRACE(c.what);
    // A file of its own for each case: the block cache tells files apart.
    const std::string pad = dir_.File("damaged" + std::to_string(n++) + ".pad");
    ASSERT_TRUE(vntest::WriteFile(pad, c.bytes));
    KeypadSearch q;
    EXPECT_TRUE(vntest::IsRefusal(q.Open(pad.c_str(), index_.c_str(), &source_, ada_.c_str()),
                                  c.code, pad, c.offset));
    EXPECT_FALSE(q.padLoaded);
  }
  const std::string missing = dir_.File("missing.pad");
  KeypadSearch q;
  EXPECT_TRUE(vntest::IsRefusal(q.Open(missing.c_str(), index_.c_str(), &source_, ada_.c_str()),
                                StatusCode::kNotFound, missing, vntest::kNoOffset));
}

TEST_F(KeypadSearchOpenTest, BehindASoundPadTheIndexAnswers) {
  const std::string pad = dir_.File("good.pad");
  ASSERT_TRUE(vntest::WriteFile(pad, PadBytes()));
  const std::string missing = dir_.File("missing_sfx.idx");
  // The index with the first letter of its generator's name changed.
  std::string renamed = vntest::ReadAll(index_);
  renamed[Query::Internal::SuffixIndexFormat::kGeneratorNameOffset] = 'X';
  const std::string unknown = dir_.File("unknown_sfx.idx");
  ASSERT_TRUE(vntest::WriteFile(unknown, renamed));
  struct Case {
    const char* what;
    std::string index;
    Query::Internal::AttributeSource* source;
    StatusCode code;
    std::string file;
    uint64_t offset;
  };
  const std::vector<Case> cases = {
      {"missing index", missing, &source_, StatusCode::kNotFound, missing, vntest::kNoOffset},
      {"unknown generator", unknown, &source_, StatusCode::kUnsupported, unknown,
       Query::Internal::SuffixIndexFormat::kGeneratorNameOffset},
      {"no attribute source", index_, nullptr, StatusCode::kInvalidArgument, index_,
       vntest::kNoOffset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeypadSearch q;
    EXPECT_TRUE(vntest::IsRefusal(q.Open(pad.c_str(), c.index.c_str(), c.source, ada_.c_str()),
                                  c.code, c.file, c.offset));
    EXPECT_FALSE(q.padLoaded);
  }
  KeypadSearch q;
  EXPECT_TRUE(q.Open(pad.c_str(), index_.c_str(), &source_, ada_.c_str()).ok());
  EXPECT_TRUE(q.padLoaded);
  // No pad is no error.
  EXPECT_TRUE(q.Open("", index_.c_str(), &source_, ada_.c_str()).ok());
  EXPECT_FALSE(q.padLoaded);
}

}  // namespace
