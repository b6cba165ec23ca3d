/*
 * Encodes maps of keys to values and checks the bytes, either literally or by reading them back
 * through KeyDirectory and comparing with the map they came from. The reading tests attach a
 * directory to a window over the encoded bytes, then look up keys and probes, whose expected
 * answers come from a brute-force search of the map. Each window is declared before its directory,
 * so it outlives every lookup.
 */
#include "indexer/key_directory_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "mapdata/data_reader.h"
#include "mapdata/key_directory.h"
#include "tests/support/key_directory_fixtures.h"
#include "tests/support/memory_data_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::Internal::KeyDirectory;
using Entries = std::map<std::string, std::string>;

std::string Encode(const Entries& entries) {
  std::string out;
  EXPECT_TRUE(Indexer::EncodeKeyDirectory(entries, &out));
  return out;
}

// The longest key of `entries` that is a prefix of `probe`, as the
// directory must find it; false when none is.
bool LongestPrefix(const Entries& entries, const std::string& probe, std::string* key) {
  // The test compares before it decrements, so for "ab" the body sees n as 2, 1 and 0 and the
  // unsigned counter never wraps inside it. The empty prefix is tried last, so an empty key
  // answers a probe that no longer key matches.
  for (size_t n = probe.size() + 1; n-- > 0;) {
    if (entries.count(probe.substr(0, n))) {
      *key = probe.substr(0, n);
      return true;
    }
  }
  return false;
}

// Every key is found whole with its value, and every probe finds its
// longest prefix among the keys.
void ExpectAgrees(KeyDirectory& dir, const Entries& entries,
                  const std::vector<std::string>& probes) {
  for (const auto& e : entries) {
    uint32_t length = static_cast<uint32_t>(e.first.size());
    // The length goes in as the size of the text and comes back as the size of the matched key.
    const int32_t node = dir.FindLongestPrefix(e.first.data(), length);
    ASSERT_GE(node, 0) << "key '" << e.first << "'";
    EXPECT_EQ(length, e.first.size());
    char value[254];
    const int32_t v = dir.ReadValue(node, value, sizeof value);
    ASSERT_GE(v, 0);
    EXPECT_EQ(std::string(value, v), e.second) << "key '" << e.first << "'";
  }
  for (const std::string& probe : probes) {
    uint32_t length = static_cast<uint32_t>(probe.size());
    const int32_t node = dir.FindLongestPrefix(probe.data(), length);
    std::string key;
    if (!LongestPrefix(entries, probe, &key)) {
      EXPECT_EQ(node, -1) << "probe '" << probe << "'";
      // A miss must leave the length as it was passed in.
      EXPECT_EQ(length, probe.size());
      continue;
    }
    ASSERT_GE(node, 0) << "probe '" << probe << "'";
    EXPECT_EQ(length, key.size()) << "probe '" << probe << "'";
    char value[254];
    const int32_t v = dir.ReadValue(node, value, sizeof value);
    EXPECT_EQ(std::string(value, v > 0 ? v : 0), entries.at(key));
  }
}

TEST(KeyDirectoryWriterTest, WritesTheWorkedExample) {
  EXPECT_EQ(Encode({{"ab", "\x01"}, {"abcde", "\x02\x03"}, {"ax", "\x04"}}),
            vntest::WorkedKeyDirectory());
}

TEST(KeyDirectoryWriterTest, EmptyDirectoryAndRootValue) {
  // After three tag bytes come the pointer width 1, flags 0, the value length and the branch count
  // 0. Length 0xFF means no value, so a root holding "v" has length 1 and the value byte at the
  // end.
  EXPECT_EQ(Encode({}), std::string("\x4B\x44\x00\x01\x00\xFF\x00", 7));
  EXPECT_EQ(Encode({{"", "v"}}), std::string("\x4B\x44\x00\x01\x00\x01\x00v", 8));
  std::string out = "stale";
  EXPECT_TRUE(Indexer::EncodeKeyDirectory({}, &out, 0x123456));
  // The tag is stored in three bytes, lowest first, ahead of the pointer width.
  EXPECT_EQ(out.substr(0, 4), std::string("\x56\x34\x12\x01", 4));
}

TEST(KeyDirectoryWriterTest, RefusesLongValuesAndBadTags) {
  std::string out = "stale";
  // A value length of 255 would read as the mark for no value, so 254 is the limit. A refusal also
  // clears the output.
  EXPECT_FALSE(Indexer::EncodeKeyDirectory({{"k", std::string(255, 'v')}}, &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(Indexer::EncodeKeyDirectory({{"k", "v"}}, &out, 0));
  EXPECT_FALSE(Indexer::EncodeKeyDirectory({{"k", "v"}}, &out, 0x1000000));
  EXPECT_TRUE(Indexer::EncodeKeyDirectory({{"k", std::string(254, 'v')}}, &out));
}

TEST(KeyDirectoryWriterTest, FullBranchFormExactlyForAllBranches) {
  for (int count : {255, 256}) {
    Entries entries;
    for (int b = 0; b < count; ++b) {
      entries[std::string(1, static_cast<char>(b))] = std::string(1, 'v');
    }
    const std::string bytes = Encode(entries);
    const uint8_t flags = static_cast<uint8_t>(bytes[4]);
    const uint8_t n = static_cast<uint8_t>(bytes[6]);
    // 256 branches do not fit the one-byte count, so flag 0x80 stands for all of them and the
    // count is 0.
    if (count == 256) {
      EXPECT_EQ(flags, 0x80);
      EXPECT_EQ(n, 0);
    } else {
      EXPECT_EQ(flags, 0x00);
      EXPECT_EQ(n, 255);
    }
    vntest::MemoryDataReader window(bytes);
    KeyDirectory dir;
    ASSERT_TRUE(dir.Attach(&window).ok());
    // The first probe finds the key 0xFF only among 256 keys; with 255 the last key is 0xFE and
    // the probe must miss.
    ExpectAgrees(dir, entries, {std::string("\xFF\x01", 2), "zz"});
  }
}

TEST(KeyDirectoryWriterTest, LongLabelsAreChainedAt127Bytes) {
  const std::string longKey(300, 'q');
  const Entries entries = {{longKey, "L"}, {longKey.substr(0, 10), "S"}};
  const std::string bytes = Encode(entries);
  vntest::MemoryDataReader window(bytes);
  KeyDirectory dir;
  ASSERT_TRUE(dir.Attach(&window).ok());
  // The probes match the whole 300-byte key, fall back from the middle of the chained labels to
  // the 10-byte key, and miss because 9 bytes are shorter than either key.
  ExpectAgrees(dir, entries, {longKey + "x", longKey.substr(0, 200), longKey.substr(0, 9)});
}

TEST(KeyDirectoryWriterTest, ChoosesTheSmallestPointerWidth) {
  struct Case {
    uint32_t keys;
    uint32_t valueLength;
    uint32_t width;
  };
  const Case cases[] = {
      {3, 1, 1},
      {20, 20, 2},      // passes 255 bytes
      {300, 250, 3},    // passes 65535 bytes
      {68000, 250, 4},  // passes 16 MiB
  };
  for (const Case& c : cases) {
    Entries entries;
    std::vector<std::string> probes;
    for (uint32_t i = 0; i < c.keys; ++i) {
      // Multiples of 7919 are distinct and stay below 2^32 even for 68000 keys, so no entry
      // replaces another and the values alone pass each size bound, as 300 * 250 = 75000 does.
      const std::string key = std::to_string(i * 7919u);
      entries[key] = std::string(c.valueLength, static_cast<char>('a' + i % 26));
      if (i % 97 == 0) probes.push_back(key + "x");
    }
    const std::string bytes = Encode(entries);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[3]), c.width) << c.keys;
    vntest::MemoryDataReader window(bytes);
    KeyDirectory dir;
    ASSERT_TRUE(dir.Attach(&window).ok());
    EXPECT_EQ(dir.pointerWidth(), c.width);
    if (c.keys > 1000) {
      // Spot checks only: the whole set would be slow under sanitizers.
      Entries some;
      for (const std::string& p : probes) {
        const std::string key = p.substr(0, p.size() - 1);
        some[key] = entries[key];
      }
      for (const auto& e : some) {
        uint32_t length = static_cast<uint32_t>(e.first.size() + 1);
        const std::string probe = e.first + "x";
        const int32_t node = dir.FindLongestPrefix(probe.data(), length);
        ASSERT_GE(node, 0);
        EXPECT_EQ(length, e.first.size());
        char value[254];
        EXPECT_EQ(std::string(value, dir.ReadValue(node, value, 254)), e.second);
      }
    } else {
      ExpectAgrees(dir, entries, probes);
    }
  }
}

// Random key sets over a small alphabet (so that keys share prefixes,
// end inside each other's labels and branch often), written after junk
// bytes into a file and read through a window.
TEST(KeyDirectoryWriterTest, RandomRoundTripsAgreeWithAMap) {
  std::mt19937 random(2024);
  const char alphabet[] = {'a', 'b', 'c', '\0', '\xFF'};
  auto randomString = [&](size_t maxLength) {
    std::string s(random() % (maxLength + 1), ' ');
    for (char& ch : s) ch = alphabet[random() % sizeof alphabet];
    return s;
  };
  vntest::TempDir tmp;
  for (int round = 0; round < 60; ++round) {
    Entries entries;
    const int n = 1 + static_cast<int>(random() % 80);
    for (int i = 0; i < n; ++i) {
      entries[randomString(round % 10 == 0 ? 200 : 8)] =
          randomString(static_cast<size_t>(random() % 30));
    }
    std::vector<std::string> probes;
    for (int i = 0; i < 100; ++i) probes.push_back(randomString(10));

    const std::string bytes = Encode(entries);
    const std::string path = tmp.File("dir.bin");
    ASSERT_TRUE(vntest::WriteFile(path, "junk" + bytes + "tail"));
    Query::Utility::FileDataReader file;
    ASSERT_TRUE(file.Open(path.c_str()).ok());
    Query::Utility::DDataReader window;
    // The window skips the 4 bytes of "junk" and stops before "tail", so offsets in the directory
    // must count from its own start.
    ASSERT_TRUE(window.Attach(&file, 4, static_cast<uint32_t>(bytes.size())));
    KeyDirectory dir;
    ASSERT_TRUE(dir.Attach(&window).ok());
    ExpectAgrees(dir, entries, probes);
    // A failed ASSERT in ExpectAgrees returns only from that helper, so the test has to stop
    // itself.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
