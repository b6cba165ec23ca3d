/*
 * Builds small data set files byte by byte in a temporary directory, loads them into a DataSet and
 * checks its header, its two section windows and its 20-byte records. Bounds are enforced at two
 * points: a section that starts past the file's end makes the load fail, while the record table is
 * only checked as records are read. After a failed load the set must be closed with a zero header,
 * whatever it held before. The last test does the same through the process-wide set.
 */
#include "mapdata/data_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "tests/support/refusal.h"
#include "tests/support/temp_dir.h"

namespace {

using Query::Utility::DataSet;
using Query::Utility::DataSetHeader;

// Header words in file order, little-endian, as the table lays them out.
std::string Header(uint32_t count, uint32_t table, uint32_t firstOffset, uint32_t firstLength,
                   uint32_t secondOffset, uint32_t secondLength) {
  std::string out;
  for (uint32_t w : {count, table, firstOffset, firstLength, secondOffset, secondLength}) {
    // Appends the lowest byte first, whatever the host's byte order: 24 becomes 18 00 00 00 in
    // hex. Six words make the 24-byte header.
    for (int i = 0; i < 4; ++i) out += static_cast<char>(w >> (8 * i));
  }
  return out;
}

// Two 20-byte records at 24 ("AAAA..", "BBBB.."), then "first" and
// "second!" as the sections.
std::string ValidFile() {
  // The offsets follow from the sizes: 24 + 2 * 20 = 64 for the first section, 64 + 5 = 69 for the
  // second, and 69 + 7 = 76 bytes in all. Tests that alter one offset rely on these numbers.
  return Header(2, 24, 64, 5, 69, 7) + std::string(20, 'A') + std::string(20, 'B') + "first" +
         "second!";
}

std::string ReadAll(Query::Utility::DataReader& r) {
  std::string out(r.Size(), '?');
  // An attached but empty section gives "", whereas a detached one refuses even a zero-length read
  // and gives "<fail>".
  if (!r.Read(0, &out[0], r.Size())) return "<fail>";
  return out;
}

bool HeaderIsZero(const DataSet& set) {
  const DataSetHeader& h = set.header;
  return h.recordCount == 0 && h.recordTableOffset == 0 && h.firstSectionOffset == 0 &&
         h.firstSectionLength == 0 && h.secondSectionOffset == 0 && h.secondSectionLength == 0;
}

class DataSetTest : public ::testing::Test {
 protected:
  bool Load(const std::string& bytes) {
    const std::string path = dir_.File("set.ada");
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function returning bool.
    EXPECT_TRUE(vntest::WriteFile(path, bytes));
    return set_.Load(path.c_str()).ok();
  }

  vntest::TempDir dir_;
  DataSet set_;
};

TEST_F(DataSetTest, LoadsHeaderSectionsAndRecords) {
  ASSERT_TRUE(Load(ValidFile()));
  EXPECT_TRUE(set_.isOpen);
  EXPECT_EQ(set_.header.recordCount, 2u);
  EXPECT_EQ(set_.header.recordTableOffset, 24u);
  EXPECT_EQ(set_.header.secondSectionLength, 7u);
  EXPECT_EQ(set_.file.position, 24u);  // just past the header
  EXPECT_EQ(ReadAll(set_.firstSection), "first");
  EXPECT_EQ(ReadAll(set_.secondSection), "second!");

  uint8_t record[20];
  ASSERT_TRUE(set_.ReadRecord(1, record));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 20), std::string(20, 'B'));
  // Record 2 is refused on two grounds: the count is 2, and its bytes 64..83 would pass the end at
  // 76.
  EXPECT_FALSE(set_.ReadRecord(2, record));
  EXPECT_FALSE(set_.ReadRecord(-1, record));

  set_.Close();
  EXPECT_FALSE(set_.isOpen);
  EXPECT_TRUE(HeaderIsZero(set_));
  EXPECT_FALSE(set_.ReadRecord(0, record));
  EXPECT_FALSE(set_.secondSection.IsAttached());
}

TEST_F(DataSetTest, FilesShorterThanTheHeaderDoNotLoad) {
  const std::string valid = ValidFile();
  for (size_t n = 0; n < 24; ++n) {
    EXPECT_FALSE(Load(valid.substr(0, n))) << n;
    EXPECT_FALSE(set_.isOpen);
    EXPECT_TRUE(HeaderIsZero(set_)) << n;
  }
  EXPECT_FALSE(set_.Load(dir_.File("missing.ada").c_str()).ok());
  EXPECT_FALSE(set_.Load(nullptr).ok());
}

TEST_F(DataSetTest, RefusalsNameTheFileAndTheFault) {
  using VnBase::StatusCode;
  const std::string valid = ValidFile();  // 76 bytes
  // A file too short for the header is reported at its own length (0, 23). A bad section is
  // reported at the header word that holds its offset: the third word is at byte 8, the fifth at
  // byte 16. Offset 77 is one past the 76-byte file.
  const vntest::DamagedFile cases[] = {
      {"empty", "", StatusCode::kCorrupt, 0},
      {"cut header", valid.substr(0, 23), StatusCode::kCorrupt, 23},
      {"first section past the end", Header(2, 24, 77, 5, 69, 7) + valid.substr(24),
       StatusCode::kCorrupt, 8},
      {"second section past the end", Header(2, 24, 64, 5, 77, 7) + valid.substr(24),
       StatusCode::kCorrupt, 16},
  };
  const std::string path = dir_.File("set.ada");
  for (const vntest::DamagedFile& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vntest::WriteFile(path, c.bytes));
    EXPECT_TRUE(vntest::IsRefusal(set_.Load(path.c_str()), c.code, path, c.offset));
    EXPECT_FALSE(set_.isOpen);
    EXPECT_TRUE(HeaderIsZero(set_));
  }
  const std::string missing = dir_.File("missing.ada");
  EXPECT_TRUE(vntest::IsRefusal(set_.Load(missing.c_str()), StatusCode::kNotFound, missing,
                                vntest::kNoOffset));
  // A section may start exactly at the end of the file: it is empty.
  ASSERT_TRUE(vntest::WriteFile(path, Header(2, 24, 76, 5, 69, 7) + valid.substr(24)));
  EXPECT_TRUE(set_.Load(path.c_str()).ok());
}

TEST_F(DataSetTest, SectionsAreCheckedAgainstTheFile) {
  struct Case {
    const char* name;
    uint32_t firstOffset, firstLength, secondOffset, secondLength;
    bool loads;
    uint32_t firstSize, secondSize;
  };
  // The file is 24 + 10 = 34 bytes.
  const Case cases[] = {
      {"inside", 24, 4, 28, 6, true, 4, 6},
      {"second at the end", 24, 4, 34, 9, true, 4, 0},
      {"second past the end", 24, 4, 35, 0, false, 0, 0},
      {"first past the end", 99, 0, 24, 1, false, 0, 0},
      {"longer than the file", 30, 100, 24, 0xFFFFFFFFu, true, 4, 10},
  };
  for (const Case& c : cases) {
    const bool loaded = Load(
        Header(0, 24, c.firstOffset, c.firstLength, c.secondOffset, c.secondLength) + "0123456789");
    EXPECT_EQ(loaded, c.loads) << c.name;
    // A failed load must leave both windows empty, even when only one was bad: in "second past the
    // end" the first section, 24 + 4, is valid and its size is still 0.
    EXPECT_EQ(set_.firstSection.Size(), c.firstSize) << c.name;
    EXPECT_EQ(set_.secondSection.Size(), c.secondSize) << c.name;
    if (!loaded) {
      EXPECT_TRUE(HeaderIsZero(set_)) << c.name;
    }
  }
}

TEST_F(DataSetTest, ReloadReplacesAndAFailedLoadCloses) {
  ASSERT_TRUE(Load(ValidFile()));
  ASSERT_TRUE(Load(Header(0, 24, 24, 0, 24, 3) + "xyz"));
  EXPECT_EQ(set_.header.recordCount, 0u);
  EXPECT_EQ(ReadAll(set_.secondSection), "xyz");
  // Five bytes cannot hold a header, so the load fails after the old file was given up; the "xyz"
  // set does not survive it.
  EXPECT_FALSE(Load("short"));
  EXPECT_FALSE(set_.isOpen);
  EXPECT_FALSE(set_.file.IsOpen());
  EXPECT_FALSE(set_.firstSection.IsAttached());
}

TEST_F(DataSetTest, RecordReadsNeverWrapOrPassTheFile) {
  uint8_t record[20];
  // Five records claimed, the file holds two and a half.
  ASSERT_TRUE(Load(Header(5, 24, 24, 0, 24, 0) + std::string(50, 'r')));
  EXPECT_TRUE(set_.ReadRecord(1, record));  // bytes 44..63 of 74
  // The count of 5 permits this index, so the file size has to refuse it: record 2 needs bytes
  // 64..83 of 74.
  EXPECT_FALSE(set_.ReadRecord(2, record));
  EXPECT_FALSE(set_.ReadRecord(4, record));
  // A table at an offset where 20 * index would wrap 32 bits.
  ASSERT_TRUE(Load(Header(0xFFFFFFFFu, 0xFFFFFFF0u, 24, 0, 24, 0)));
  // The load succeeds although the table starts far past the 24-byte file. In 32 bits, 0xFFFFFFF0
  // + 20 would wrap to 4 and look like a valid end.
  EXPECT_FALSE(set_.ReadRecord(0, record));
  EXPECT_FALSE(set_.ReadRecord(0x0CCCCCCD, record));  // 20 * i wraps to 4
  EXPECT_FALSE(set_.ReadRecord(INT64_MAX, record));
}

TEST_F(DataSetTest, DamagedFilesGiveResultsNotCrashes) {
  const std::string valid = ValidFile();
  // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
  std::mt19937 random(7);
  for (size_t n = 0; n <= valid.size() + 40; ++n) {
    std::string bytes = valid.substr(0, n);
    if (n > valid.size()) {  // random bytes flipped instead
      bytes = valid;
      for (int k = 0; k < 3; ++k) {
        // The mask is 1..255 and never 0, so each step really changes the byte it picks.
        bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
      }
    }
    // Prefixes of 69 bytes or more still load, with the second section cut short: at 70 bytes it
    // holds just "s".
    if (!Load(bytes)) {
      EXPECT_TRUE(HeaderIsZero(set_));
      continue;
    }
    uint8_t record[20];
    // The results are ignored since damage may make any of them succeed or fail; the calls only
    // have to return.
    for (int64_t i = -1; i < 4; ++i) set_.ReadRecord(i, record);
    // Sections are cut at the file's end, so they read whole.
    EXPECT_NE(ReadAll(set_.firstSection), "<fail>") << n;
    EXPECT_NE(ReadAll(set_.secondSection), "<fail>") << n;
  }
}

TEST(GlobalDataSetTest, LoadsUnderItsMutexAndStartsClosed) {
  vntest::TempDir dir;
  const std::string path = dir.File("query.ada");
  ASSERT_TRUE(vntest::WriteFile(path, ValidFile()));
  ASSERT_TRUE(Query::Utility::LoadGlobalDataSet(path.c_str()).ok());
  EXPECT_TRUE(Query::Utility::GlobalDataSet().isOpen);
  EXPECT_EQ(Query::Utility::GlobalDataSet().header.recordCount, 2u);
  // The mutex is free again after the load.
  Query::Utility::GlobalDataSetMutex().lock();
  Query::Utility::GlobalDataSetMutex().unlock();
  // A failed load also closes the shared set, so this test does not leave it open for others in
  // the process.
  EXPECT_FALSE(Query::Utility::LoadGlobalDataSet(nullptr).ok());
  EXPECT_FALSE(Query::Utility::GlobalDataSet().isOpen);
}

}  // namespace
