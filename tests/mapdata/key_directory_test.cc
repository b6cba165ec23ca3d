#include "mapdata/key_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "mapdata/data_reader.h"
#include "tests/support/key_directory_fixtures.h"
#include "tests/support/memory_data_reader.h"
#include "tests/support/refusal.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::Internal::KeyDirectory;
using vntest::MemoryDataReader;

struct Lookup {
  const char* key;
  size_t keyLength;  // keys may hold NUL and FF bytes
  int32_t node;
  uint32_t consumed;
  const char* value;  // the node's value; null for none
};

void ExpectLookups(KeyDirectory& dir, const Lookup* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Lookup& c = cases[i];
    const std::string key(c.key, c.keyLength);
    uint32_t length = static_cast<uint32_t>(key.size());
    EXPECT_EQ(dir.FindLongestPrefix(key.data(), length), c.node) << "key '" << key << "'";
    EXPECT_EQ(length, c.consumed) << "key '" << key << "'";
    if (c.node < 0) continue;
    char value[254];
    const int32_t v = dir.ReadValue(c.node, value, sizeof value);
    ASSERT_GE(v, 0) << "key '" << key << "'";
    EXPECT_EQ(std::string(value, v), c.value) << "key '" << key << "'";
  }
}

TEST(KeyDirectoryTest, WorkedExampleLongestPrefixes) {
  MemoryDataReader window(vntest::WorkedKeyDirectory());
  KeyDirectory dir;
  ASSERT_TRUE(dir.Attach(&window).ok());
  EXPECT_EQ(dir.headerTag(), 0x00444Bu);
  EXPECT_EQ(dir.pointerWidth(), 1u);
  const Lookup cases[] = {
      {"abcde", 5, 22, 5, "\x02\x03"}, {"abcdef", 6, 22, 5, "\x02\x03"},  // past a leaf
      {"abcdx", 5, 16, 2, "\x01"},  // label differs: the node before
      {"abcd", 4, 16, 2, "\x01"},   // ends inside the label
      {"abc", 3, 16, 2, "\x01"},       {"ab", 2, 16, 2, "\x01"},
      {"abx", 3, 16, 2, "\x01"},  // no such branch
      {"ax", 2, 29, 2, "\x04"},        {"axe", 3, 29, 2, "\x04"},
      {"a", 1, -1, 1, nullptr},                                  // a node without value
      {"b", 1, -1, 1, nullptr},        {"", 0, -1, 0, nullptr},  // the root has no value
  };
  ExpectLookups(dir, cases, sizeof cases / sizeof cases[0]);
}

TEST(KeyDirectoryTest, FullBranchNodeAbsentBranchesAndRootValue) {
  MemoryDataReader window(vntest::FullBranchKeyDirectory());
  ASSERT_EQ(window.Size(), vntest::kFullF + 5);
  KeyDirectory dir;
  ASSERT_TRUE(dir.Attach(&window).ok());
  EXPECT_EQ(dir.pointerWidth(), 4u);
  const int32_t root = vntest::kFullRoot, k = vntest::kFullK, e = vntest::kFullE,
                f = vntest::kFullF;
  const Lookup cases[] = {
      {"", 0, root, 0, "R"},      // root value, empty key
      {"z", 1, root, 0, "R"},     // absent branch
      {"\x05", 1, root, 0, "R"},  // the stray count byte is no limit
      {"k", 1, root, 0, "R"},     // ends inside K's label
      {"kex", 3, root, 0, "R"},   // K's label differs
      {"key", 3, k, 3, "V1"},      {"keys", 4, k, 3, "V1"},
      {"key!", 4, e, 4, ""},                                 // an empty value is a value
      {"key!!", 5, e, 4, ""},      {"\xFF", 1, f, 1, "FF"},  // the last of 256 child offsets
      {"\xFF\xFF", 2, f, 1, "FF"},
  };
  ExpectLookups(dir, cases, sizeof cases / sizeof cases[0]);
}

TEST(KeyDirectoryTest, AttachChecksTheHeader) {
  KeyDirectory dir;
  uint32_t length = 0;
  // A null window: an absent directory.
  EXPECT_TRUE(dir.Attach(nullptr).ok());
  EXPECT_EQ(dir.FindLongestPrefix("", length), -1);
  char value[8];
  EXPECT_EQ(dir.ReadValue(4, value, sizeof value), -1);

  const std::string body = vntest::WorkedKeyDirectory().substr(4);
  struct Case {
    const char* name;
    std::string bytes;
    bool attaches;
  };
  const Case cases[] = {
      {"width 0", std::string("\x4B\x44\x00\x00", 4) + body, false},
      {"width 5", std::string("\x4B\x44\x00\x05", 4) + body, false},
      {"width 255", std::string("\x4B\x44\x00\xFF", 4) + body, false},
      {"no header", std::string("\x4B\x44\x00", 3), false},
      {"tag 0", std::string("\x00\x00\x00\x01", 4) + body, true},
  };
  for (const Case& c : cases) {
    MemoryDataReader window(c.bytes);
    const VnBase::Status attached = dir.Attach(&window);
    EXPECT_EQ(attached.ok(), c.attaches) << c.name;
    // The window knows no file: the fault is at its header.
    if (!c.attaches) {
      EXPECT_TRUE(vntest::IsRefusal(attached, VnBase::StatusCode::kCorrupt, "", 0)) << c.name;
    }
    length = 2;
    EXPECT_EQ(dir.FindLongestPrefix("ab", length), -1) << c.name;
    EXPECT_EQ(length, 2u) << c.name;
  }
}

TEST(KeyDirectoryTest, RootWithALabelAnswersNothing) {
  // Root: L 1 ("x"), value "v", no branches.
  MemoryDataReader window(std::string("\x01\x00\x00\x01\x01\x01\x00xv", 9));
  KeyDirectory dir;
  ASSERT_TRUE(dir.Attach(&window).ok());
  uint32_t length = 1;
  EXPECT_EQ(dir.FindLongestPrefix("x", length), -1);
  EXPECT_EQ(length, 1u);
  length = 0;
  EXPECT_EQ(dir.FindLongestPrefix("", length), -1);
}

TEST(KeyDirectoryTest, ReadValueChecksCapacityAndNode) {
  MemoryDataReader window(vntest::WorkedKeyDirectory());
  KeyDirectory dir;
  ASSERT_TRUE(dir.Attach(&window).ok());
  char value[2];
  EXPECT_EQ(dir.ReadValue(22, value, 2), 2);
  EXPECT_EQ(dir.ReadValue(22, value, 1), -1);  // longer than the buffer
  EXPECT_EQ(dir.ReadValue(9, value, 2), -1);   // no value
  EXPECT_EQ(dir.ReadValue(-1, value, 2), -1);
  EXPECT_EQ(dir.ReadValue(33, value, 2), -1);  // past the window
}

TEST(KeyDirectoryTest, AFailedReadRestoresTheLength) {
  // Cut inside the label of node 22: a walk that needs it fails as a
  // whole instead of answering node 16.
  std::string cut = vntest::WorkedKeyDirectory().substr(0, 26);
  MemoryDataReader window(cut);
  KeyDirectory dir;
  ASSERT_TRUE(dir.Attach(&window).ok());
  uint32_t length = 5;
  EXPECT_EQ(dir.FindLongestPrefix("abcde", length), -1);
  EXPECT_EQ(length, 5u);
  // Node 29 is lost as well.
  length = 2;
  EXPECT_EQ(dir.FindLongestPrefix("ax", length), -1);
  EXPECT_EQ(length, 2u);
  // "ab" ends at node 16, which is whole.
  length = 2;
  EXPECT_EQ(dir.FindLongestPrefix("ab", length), 16);
  EXPECT_EQ(length, 2u);
  // A null key with a length is refused.
  length = 3;
  EXPECT_EQ(dir.FindLongestPrefix(static_cast<const char*>(nullptr), length), -1);
  EXPECT_EQ(length, 3u);
}

TEST(KeyDirectoryTest, ReadsThroughAFileWindowAfterJunk) {
  vntest::TempDir tmp;
  const std::string path = tmp.File("dir.bin");
  ASSERT_TRUE(vntest::WriteFile(path, "junk!!!" + vntest::WorkedKeyDirectory() + "trailing"));
  Query::Utility::FileDataReader file;
  ASSERT_TRUE(file.Open(path.c_str()).ok());
  Query::Utility::DDataReader window;
  ASSERT_TRUE(window.Attach(&file, 7, 33));
  KeyDirectory dir;
  ASSERT_TRUE(dir.Attach(&window).ok());
  const Lookup cases[] = {{"abcde", 5, 22, 5, "\x02\x03"}, {"axe", 3, 29, 2, "\x04"}};
  ExpectLookups(dir, cases, 2);
}

TEST(KeyDirectoryTest, BackwardPointersEndWithTheKey) {
  // Root: branch 'a' -> the root itself. Each level consumes a byte, so
  // even this loop ends, with the root's value and every byte consumed.
  MemoryDataReader window(
      std::string("\x01\x00\x00\x01"
                  "\x00\x01\x01"
                  "R"
                  "a"
                  "\x04",
                  10));
  KeyDirectory dir;
  ASSERT_TRUE(dir.Attach(&window).ok());
  const std::string key(1000, 'a');
  uint32_t length = static_cast<uint32_t>(key.size());
  EXPECT_EQ(dir.FindLongestPrefix(key.data(), length), 4);
  EXPECT_EQ(length, 1000u);
}

// Truncated at every length and with random bytes changed, every lookup
// answers -1 or a node inside the window, and never reads outside it.
TEST(KeyDirectoryTest, DamagedDirectoriesAnswerWithoutCrashing) {
  const std::string fixtures[] = {vntest::WorkedKeyDirectory(), vntest::FullBranchKeyDirectory()};
  const char* keys[] = {"", "a", "ab", "abcde", "abcdef", "ax", "key!", "\xFF", "kz"};
  std::mt19937 random(11);
  for (const std::string& valid : fixtures) {
    for (size_t round = 0; round < valid.size() + 200; ++round) {
      std::string bytes = valid.substr(0, std::min(round, valid.size()));
      if (round >= valid.size()) {
        bytes = valid;
        for (int k = 0; k < 4; ++k) {
          bytes[random() % bytes.size()] = static_cast<char>(random());
        }
      }
      MemoryDataReader window(bytes);
      KeyDirectory dir;
      if (!dir.Attach(&window).ok()) continue;
      for (const char* key : keys) {
        uint32_t length = static_cast<uint32_t>(std::strlen(key));
        const uint32_t total = length;
        const int32_t node = dir.FindLongestPrefix(key, length);
        EXPECT_LE(length, total);
        if (node < 0) continue;
        EXPECT_LT(static_cast<uint32_t>(node), window.Size());
        char value[254];
        dir.ReadValue(node, value, sizeof value);
      }
    }
  }
}

}  // namespace
