// The name text reader on files the writer wrote for a suffix index:
// damaged headers are refused at open; a damaged entry answers no text,
// and the search's names then regenerate that name's text, so the answer
// stays the generator's; many texts read at once are the same.
#include "sfx/name_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "indexer/name_texts_writer.h"
#include "indexer/suffix_index_writer.h"
#include "keyword/keyword_generator_config.h"
#include "sfx/char_postings.h"
#include "sfx/generated_names.h"
#include "tests/support/fake_query_data_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/refusal.h"
#include "tests/support/temp_dir.h"

namespace {

using vntest::PutU32At;
using vntest::ReadAll;
using vntest::U32At;

constexpr uint32_t kNames = 6;
constexpr size_t kTable = 48;  // entry i at kTable + 4 * i

class NameTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_.Set(0, "N", "AB7");
    // name 1: no attribute, an empty text
    source_.Set(2, "N", "\xB4\xE5");  // one Chinese character
    source_.Set(3, "N", "C");
    source_.Set(4, "N", std::string(255, 'D'));
    source_.Set(5, "N", "E");
    index_ = dir_.File("ZW_sfx.idx");
    Indexer::SuffixIndexInput sx;
    sx.generator = {"CHN-hanzi-vordex", "N", ""};
    sx.areaCount = 1;
    sx.sections = {{0, {0, 2, 3, 4, 5}}};
    ASSERT_TRUE(Indexer::WriteSuffixIndex(index_, sx, source_).ok());
    Indexer::NameTextsInput in;
    ASSERT_TRUE(
        Query::Internal::SuffixIndexStamp(index_.c_str(), in.suffixIndexSize, in.suffixIndexStamp));
    in.nameCount = kNames;
    in.generator = sx.generator;
    path_ = Query::Internal::NameTextsPath(index_);
    ASSERT_TRUE(Indexer::WriteNameTexts(path_, in, source_).ok());
    good_ = ReadAll(path_);
    ASSERT_EQ(2u, U32At(good_, 28)) << "two bytes a unit";
    ASSERT_TRUE(file_.Open(index_.c_str()).ok());
  }

  // The text of `id` as the search regenerates it; "none" without one.
  std::string Regenerated(uint32_t id) {
    Query::Internal::KeywordGeneratorConfig registry;
    Query::Internal::GeneratedNames names(&source_,
                                          registry.FindGenerator("CHN-hanzi-vordex", "N", ""));
    return Answer(names, id);
  }
  static std::string Answer(Query::Internal::Base::SectionSearch::NameData& names, uint32_t id) {
    uint8_t buffer[512];
    const int n = names.Read(id, buffer, sizeof buffer);
    return n < 0 ? "none" : std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
  }
  bool Reopen(const std::string& bytes) {
    texts_.Close();
    return vntest::WriteFile(path_, bytes) && texts_.Open(path_.c_str(), file_).ok();
  }

  vntest::TempDir dir_;
  vntest::FakeQueryDataReader source_;
  std::string index_, path_, good_;
  Query::Utility::FileDataReader file_;
  Query::Internal::NameTexts texts_;
};

// Each refusal names the file, its kind and the header field at fault (the
// file's size for a cut header, the end of the texts for bytes after them).
TEST_F(NameTextsTest, DamagedHeadersAreRefused) {
  using VnBase::StatusCode;
  ASSERT_TRUE(Reopen(good_));
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    StatusCode code;
    uint64_t offset;
  };
  const StatusCode kCorrupt = StatusCode::kCorrupt;
  constexpr size_t kLast = kTable + 4 * kNames;  // the last entry: textsSize
  const std::vector<Case> cases = {
      {"magic", [](std::string& b) { b[2] = 'X'; }, kCorrupt, 0},
      {"version 2", [](std::string& b) { PutU32At(b, 4, 2); }, StatusCode::kUnsupported, 4},
      {"the suffix index's size", [](std::string& b) { b[8] ^= 1; }, kCorrupt, 8},
      {"the suffix index's stamp", [](std::string& b) { b[23] ^= 1; }, kCorrupt, 16},
      {"one name more", [](std::string& b) { PutU32At(b, 24, kNames + 1); }, kCorrupt, 36},
      {"more names than ids", [](std::string& b) { PutU32At(b, 24, 1u << 24 | 1); }, kCorrupt, 24},
      {"unit bytes 0", [](std::string& b) { PutU32At(b, 28, 0); }, kCorrupt, 28},
      {"unit bytes 3", [](std::string& b) { PutU32At(b, 28, 3); }, kCorrupt, 28},
      {"the table at 52", [](std::string& b) { PutU32At(b, 32, 52); }, kCorrupt, 32},
      {"the texts 4 bytes later", [](std::string& b) { PutU32At(b, 36, U32At(b, 36) + 4); },
       kCorrupt, 36},
      {"the texts a byte longer", [](std::string& b) { PutU32At(b, 40, U32At(b, 40) + 1); },
       kCorrupt, 40},
      {"cut by a byte", [](std::string& b) { b.pop_back(); }, kCorrupt, 40},
      {"a byte appended", [](std::string& b) { b.push_back('x'); }, kCorrupt, good_.size()},
      {"reserved bytes", [](std::string& b) { PutU32At(b, 44, 1); }, kCorrupt, 44},
      {"the last entry past the texts",
       [](std::string& b) { PutU32At(b, kLast, U32At(b, kLast) + 2); }, kCorrupt, kLast},
      {"the last entry before the texts' end",
       [](std::string& b) { PutU32At(b, kLast, U32At(b, kLast) - 2); }, kCorrupt, kLast},
      {"the last entry flagged",
       [](std::string& b) { PutU32At(b, kLast, U32At(b, kLast) | 0x80000000u); }, kCorrupt, kLast},
      {"shorter than its header", [](std::string& b) { b.resize(47); }, kCorrupt, 47},
      {"empty", [](std::string& b) { b.clear(); }, kCorrupt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = good_;
    c.damage(b);
    texts_.Close();
    ASSERT_TRUE(vntest::WriteFile(path_, b));
    EXPECT_TRUE(vntest::IsRefusal(texts_.Open(path_.c_str(), file_), c.code, path_, c.offset));
    EXPECT_FALSE(texts_.IsOpen());
  }
  // The names the search has: as many as the header says.
  ASSERT_TRUE(vntest::WriteFile(path_, good_));
  EXPECT_TRUE(texts_.Open(path_.c_str(), file_, kNames).ok());
  for (int64_t names : {kNames - 1, kNames + 1}) {
    SCOPED_TRACE(names);
    EXPECT_TRUE(vntest::IsRefusal(texts_.Open(path_.c_str(), file_, names), StatusCode::kCorrupt,
                                  path_, 24));
    EXPECT_FALSE(texts_.IsOpen());
  }
  texts_.Close();
  const std::string missing = dir_.File("missing_txt.idx");
  EXPECT_TRUE(vntest::IsRefusal(texts_.Open(missing.c_str(), file_), StatusCode::kNotFound, missing,
                                vntest::kNoOffset));
}

// Every name as the generator gives it, whole and after damage to an
// entry: the reader answers no text for the damaged name, and the names
// the search reads (stored texts, then regeneration) answer the
// generator's text for every name.
TEST_F(NameTextsTest, ADamagedEntryIsRegenerated) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::vector<uint32_t> unreadable;
  };
  constexpr size_t end = kTable + 4 * kNames;  // the last entry: textsSize
  const std::vector<Case> cases = {
      {"whole", [](std::string&) {}, {}},
      {"name 0 flagged",
       [](std::string& b) { PutU32At(b, kTable, U32At(b, kTable) | 0x80000000u); },
       {0}},
      // Name 2 then ends a byte into name 4's text: an odd length.
      {"name 3 beginning after its end",
       [](std::string& b) { PutU32At(b, kTable + 12, U32At(b, kTable + 16) + 1); },
       {2, 3}},
      {"name 4 of 257 units",
       [](std::string& b) { PutU32At(b, kTable + 20, U32At(b, kTable + 20) + 4); },
       {4, 5}},
      {"name 5 beginning past the texts",
       [](std::string& b) { PutU32At(b, kTable + 20, U32At(b, end) + 2); },
       {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = good_;
    c.damage(b);
    ASSERT_TRUE(Reopen(b));
    Query::Internal::KeywordGeneratorConfig registry;
    Query::Internal::GeneratedNames names(
        &source_, registry.FindGenerator("CHN-hanzi-vordex", "N", ""), nullptr, &texts_);
    for (uint32_t id = 0; id <= kNames; ++id) {
      uint8_t buffer[512];
      const bool unreadable = id == kNames || std::find(c.unreadable.begin(), c.unreadable.end(),
                                                        id) != c.unreadable.end();
      EXPECT_EQ(unreadable, texts_.Read(id, buffer, sizeof buffer) < 0) << "name " << id;
      EXPECT_EQ(Regenerated(id), Answer(names, id)) << "name " << id;
    }
    // Read many at once: the same texts, none for the same names.
    const std::vector<uint32_t> ids = {0, 1, 2, 2, 3, 4, 5, kNames};
    std::vector<size_t> visited;
    EXPECT_TRUE(texts_.ReadMany(ids, [&](size_t i, const char16_t* t, uint32_t length) {
      visited.push_back(i);
      const uint32_t id = ids[i];
      const bool unreadable = id == kNames || std::find(c.unreadable.begin(), c.unreadable.end(),
                                                        id) != c.unreadable.end();
      EXPECT_EQ(unreadable, t == nullptr) << "name " << id;
      if (t == nullptr) return;
      std::string bytes;
      for (uint32_t u = 0; u < length; ++u) {
        bytes += static_cast<char>(t[u] >> 8);
        bytes += static_cast<char>(t[u] & 0xFF);
      }
      EXPECT_EQ(Regenerated(id), bytes) << "name " << id;
    }));
    EXPECT_EQ((std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7}), visited);
  }
}

}  // namespace
