// The string table gives every text the offset of its first use, and
// holds the texts in order, whether it keeps them in memory or, past its
// memory limit, partly in a scratch file; it leaves no file behind.
#include "indexer/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace Indexer {
namespace {

size_t FileCount(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

// Texts of 0 to 299 bytes, half of them repeats of earlier ones (some
// many times), enough for a few chunks of 1 MB.
std::vector<std::string> Texts() {
  std::mt19937 rng(3);
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < 60000; ++i) {
    if (!texts.empty() && rng() % 2 == 0) {
      const size_t from =
          rng() % (rng() % 4 == 0 ? std::min<size_t>(16, texts.size()) : texts.size());
      texts.push_back(texts[from]);
      continue;
    }
    std::string t(rng() % 300, ' ');
    for (char& c : t) c = static_cast<char>('a' + rng() % 26);
    texts.push_back(t);
  }
  return texts;
}

TEST(StringTableTest, OffsetsAndTextsAreTheSameWhateverTheMemoryLimit) {
  const std::vector<std::string> texts = Texts();
  // The offsets of first use and the bytes, found by brute force.
  std::map<std::string, uint32_t> first;
  std::string expected(1, '\0');
  std::vector<uint32_t> offsets;
  first[""] = 0;
  for (const std::string& t : texts) {
    auto it = first.find(t);
    if (it == first.end()) {
      it = first.emplace(t, static_cast<uint32_t>(expected.size())).first;
      expected += t;
      expected.push_back('\0');
    }
    offsets.push_back(it->second);
  }
  ASSERT_GT(expected.size(), 3u << 20);
  // No limit; one that only the index fits in; one of a few chunks.
  for (uint64_t limit : {uint64_t{0}, uint64_t{1}, uint64_t{3} << 20}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    vntest::TempDir dir;
    {
      StringTable table(limit, dir.path());
      for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(table.Add(texts[i]), offsets[i]) << i;
      }
      EXPECT_FALSE(table.failed());
      EXPECT_FALSE(table.overflow());
      EXPECT_EQ(table.spilledBytes() > 0, limit != 0);
      EXPECT_EQ(table.size(), expected.size());
      std::string written;
      ASSERT_TRUE(table.WriteTo([&](uint64_t at, const char* bytes, size_t n) {
        EXPECT_EQ(at, written.size());
        written.append(bytes, n);
        return true;
      }));
      EXPECT_TRUE(written == expected);
      EXPECT_EQ(FileCount(dir.path()), 0u);  // the scratch file has no name
    }
    EXPECT_EQ(FileCount(dir.path()), 0u);
  }
}

TEST(StringTableTest, AScratchFileThatCannotBeMadeFails) {
  vntest::TempDir dir;
  StringTable table(1, dir.File("missing"));
  const std::vector<std::string> texts = Texts();
  uint32_t last = 1;
  for (const std::string& t : texts) {
    last = table.Add(t);
    if (table.failed()) break;
  }
  EXPECT_TRUE(table.failed());
  EXPECT_EQ(last, 0u);
}

}  // namespace
}  // namespace Indexer
