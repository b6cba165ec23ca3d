// The check of the page minima files (X_min.idx) on a built directory with
// sections of several levels: damage to the header, the section table, the
// column table and the levels (keys and other-column keys) is found and
// placed by the quick check; keys that are well
// formed but not those of the entries and ranks by the deep check only; a
// file of another build, and a rank file of other ranks than the keys
// hold, are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "indexer/builder/index_builder.h"
#include "indexer/builder/synthetic_source.h"
#include "indexer/check/index_check.h"
#include "indexer/page_minima_writer.h"
#include "mapdata/data_reader.h"
#include "sfx/char_postings_format.h"
#include "sfx/suffix_index_stamp.h"
#include "tests/indexer/builder/index_builder_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using vntest::PutU32At;
using vntest::U32At;

// Damages one field at a time in copies of a built index directory and checks what the directory
// check reports. The small readers and writers here turn a section number into byte offsets in a
// page minima file, and the damage tables use them to aim their changes. The fixture builds the
// directories once for the suite; each case changes its own copy, runs the check on it and
// compares the file, offset or message reported. Damage that contradicts the file itself or its
// recorded sizes and stamps must fail the quick check, while wrong keys that agree with each other
// must pass it and fail the deep one.
uint64_t U64At(const std::string& b, size_t at) {
  return U32At(b, at) | uint64_t{U32At(b, at + 4)} << 32;
}
void PutU64At(std::string& b, size_t at, uint64_t v) {
  PutU32At(b, at, static_cast<uint32_t>(v));
  PutU32At(b, at + 4, static_cast<uint32_t>(v >> 32));
}

// The layout (docs/formats/page_minima.md): the rank file's size, stamp
// and name at 24, 32 and 40; the section table at 72, 16 bytes a record
// (entryCount, levelCount, levelsOffset, zero).
constexpr size_t kRankStamp = 32, kRankName = 40;
constexpr size_t kTable = 72;
// Section 2's record, for example, begins at 72 + 16 * 2 = 104. Nothing here checks s, so it must
// be below SectionsOf(b) for the offset to be that of a record.
size_t RecordOf(uint32_t s) { return kTable + 16 * size_t{s}; }
uint32_t SectionsOf(const std::string& b) { return U32At(b, 60); }
// The first section of at least two levels (the section count if none:
// the case then fails on the file being whole).
uint32_t DeepSection(const std::string& b) {
  // The scan stops at the first section whose level count, at 4 of its record, is 2 or more. The
  // bound is tested first, so no record past the table is read by the scan.
  uint32_t s = 0;
  while (s < SectionsOf(b) && U32At(b, RecordOf(s) + 4) < 2) ++s;
  return s;
}
size_t LevelsAt(const std::string& b, uint32_t s) { return U32At(b, RecordOf(s) + 8); }
// One key of level 1 covers a run of up to 32 entries, so the count is rounded up: 32 entries give
// 1 key, 33 give 2, and none give 0.
uint32_t Level1Keys(const std::string& b, uint32_t s) { return (U32At(b, RecordOf(s)) + 31) / 32; }
// Level 2 follows level 1 directly and a key takes 8 bytes, so a section of 100 entries has 4 keys
// of level 1 and its level 2 begins 32 bytes after its levels.
size_t Level2At(const std::string& b, uint32_t s) { return LevelsAt(b, s) + 8 * Level1Keys(b, s); }
// Version 2: the column table (at 68), a section's other-column keys (at
// 12 of its record), level 2 of them.
size_t ColumnsAt(const std::string& b) { return U32At(b, 68); }
size_t OthersAt(const std::string& b, uint32_t s) { return U32At(b, RecordOf(s) + 12); }
// The other-column keys have the same shape as the keys, one for each run of 32 entries, so
// Level1Keys gives the distance to their level 2 as well.
size_t Others2At(const std::string& b, uint32_t s) { return OthersAt(b, s) + 8 * Level1Keys(b, s); }

// The apply functions are lambdas without captures, which is what lets them convert to a plain
// function pointer in a constant table. They find their offsets from the bytes passed in, so the
// table holds for whatever section sizes the build gives.
struct Damage {
  const char* file;
  const char* what;
  void (*apply)(std::string& bytes);
  const char* fault;  // a part of the fault's message
};

// Each row names the file to damage, and the check must name the same file. Fault texts that quote
// a value follow from the byte changed: a 1 in byte 7 of the rank stamp is the highest byte of a
// little-endian 64-bit number, hence 0x0100000000000000.
const Damage kDamages[] = {
    {"PY_min.idx", "magic", [](std::string& b) { b[1] = 'X'; }, "no page minima magic"},
    {"PY_min.idx", "version 3", [](std::string& b) { PutU32At(b, 4, 3); }, "version 3, not 1 or 2"},
    {"PY_min.idx", "the suffix index's size", [](std::string& b) { b[8] ^= 1; },
     "built for a suffix index of"},
    {"ZW_min.idx", "the suffix index's stamp", [](std::string& b) { b[16] ^= 1; },
     "the stamp of its header and section table differs"},
    {"ENG_min.idx", "the rank file's size", [](std::string& b) { b[24] ^= 4; },
     "written with a enm.rnk of"},
    {"ZW_min.idx", "the rank file's stamp", [](std::string& b) { b[kRankStamp] ^= 1; },
     "written for another name.rnk: the stamp of its content is"},
    {"FPY_min.idx", "a rank file of no index set", [](std::string& b) { b[kRankName] = 'x'; },
     "is no rank file of an index set"},
    {"PY_min.idx", "the rank file's name not NUL-padded",
     [](std::string& b) { b[kRankName + 15] = 'x'; }, "not padded with NUL bytes"},
    {"TL_min.idx", "a rank file size without a rank file", [](std::string& b) { b[24] = 4; },
     "no rank file named, but a rank file size of 4"},
    {"TL_min.idx", "a rank file stamp without a rank file",
     [](std::string& b) { b[kRankStamp + 7] = 1; },
     "no rank file named, but a rank file stamp of 0x0100000000000000"},
    {"PY_min.idx", "fanout 16", [](std::string& b) { PutU32At(b, 56, 16); }, "fanout 16, not 32"},
    {"PY_min.idx", "a section more", [](std::string& b) { PutU32At(b, 60, U32At(b, 60) + 1); },
     "section count"},
    {"PY_min.idx", "the section table at 88", [](std::string& b) { PutU32At(b, 64, 88); },
     "not right after the header"},
    {"PY_min.idx", "the column table at 1", [](std::string& b) { PutU32At(b, 68, 1); },
     "not right after the section table"},
    {"PY_min.idx", "one column", [](std::string& b) { PutU32At(b, ColumnsAt(b), 1); },
     "column count 1, not 2 to 1024"},
    {"FPY_min.idx", "a column beginning past 0",
     [](std::string& b) { PutU32At(b, ColumnsAt(b) + 4, 1); }, "column 0 begins at name id 1"},
    {"ZW_min.idx", "two columns beginning at the same id",
     [](std::string& b) { PutU32At(b, ColumnsAt(b) + 12, U32At(b, ColumnsAt(b) + 8)); },
     "column 2 begins at name id"},
    {"PY_min.idx", "a section's other-column keys moved",
     [](std::string& b) {
       // Offset 12 of the record holds where the other-column keys begin. Moving it by 8, one
       // whole key, keeps it aligned, so the fault must come from the place itself and not from a
       // misaligned offset.
       const size_t at = RecordOf(DeepSection(b)) + 12;
       PutU32At(b, at, U32At(b, at) + 8);
     },
     "other-column keys at"},
    {"ENG_min.idx", "an other-column key of level 2 one higher",
     [](std::string& b) {
       // A key of level 2 is derived from keys of level 1 in the same file, so raising it by one
       // is a contradiction the quick check can see without reading entries or ranks.
       const size_t at = Others2At(b, DeepSection(b));
       PutU64At(b, at, U64At(b, at) + 1);
     },
     "other-column key 0 of level 2 is"},
    {"PY_min.idx", "an entry more",
     [](std::string& b) {
       // The entry count is the first field of the record. The quick check has the suffix index's
       // own section to compare it with, which is why the expected message names PY_sfx.idx.
       const size_t at = RecordOf(DeepSection(b));
       PutU32At(b, at, U32At(b, at) + 1);
     },
     "entries; PY_sfx.idx's section has"},
    {"TL_min.idx", "a level more",
     [](std::string& b) {
       // The level count follows from the entry count, so one level more disagrees with the
       // entries the same record states.
       const size_t at = RecordOf(DeepSection(b)) + 4;
       PutU32At(b, at, U32At(b, at) + 1);
     },
     " levels; "},
    {"ENG_min.idx", "the levels past the end",
     [](std::string& b) {
       // Only 8 bytes, a single key, are left after this offset, while a section of two levels
       // needs at least one key for each level.
       PutU32At(b, RecordOf(DeepSection(b)) + 8, static_cast<uint32_t>(b.size() - 8));
     },
     "levels passes the end of the file"},
    {"ZW_min.idx", "the levels inside the section table",
     [](std::string& b) { PutU32At(b, RecordOf(DeepSection(b)) + 8, kTable); },
     "inside the header or section table"},
    {"PY_min.idx", "a key of level 2 one higher",
     [](std::string& b) {
       // The first key of level 2 must be the smallest of the first 32 keys of level 1, which stay
       // as they were, so the level above no longer matches the one below.
       const size_t at = Level2At(b, DeepSection(b));
       PutU64At(b, at, U64At(b, at) + 1);
     },
     "key 0 of level 2 is"},
    {"FPY_min.idx", "a key of level 1 below the one above it",
     [](std::string& b) { PutU64At(b, LevelsAt(b, DeepSection(b)) + 8, 0); },
     "the smallest of the keys below it is 0x0000000000000000"},
    {"ENG_min.idx", "cut", [](std::string& b) { b.resize(b.size() - 1); },
     "levels passes the end of the file"},
    {"Ada_PY_min.idx", "the header cut", [](std::string& b) { b.resize(40); },
     "header passes the end of the file"},
};

// Damage that leaves the file well formed: the keys are not the entries'.
struct DeepDamage {
  const char* what;
  const char* file;  // the file the deep check must name
  void (*apply)(const std::string& dir);
  const char* fault;
};

// Reads the whole file, lets the caller change the bytes and writes them back. A fatal assertion
// inside the callback ends only the callback, not Edit or its caller, so the tests look at
// HasFatalFailure after applying the damage.
void Edit(const std::string& path, const std::function<void(std::string&)>& edit) {
  std::string b = vntest::ReadAll(path);
  edit(b);
  ASSERT_TRUE(vntest::WriteFile(path, b));
}

// Every 8-byte word of the rank file `name` in `d` reversed (the ranks of
// two names swapped, the same bytes otherwise).
void SwapRanks(const std::string& d, const std::string& name) {
  Edit(d + "/" + name, [](std::string& b) {
    const std::string before = b;
    // Ranks are 4 bytes each and are swapped two at a time: a, b, c, d becomes b, a, d, c. With an
    // odd count the last rank stays in place, so the size does not change.
    for (size_t at = 0; at + 8 <= b.size(); at += 8) {
      const uint32_t first = U32At(b, at);
      PutU32At(b, at, U32At(b, at + 4));
      PutU32At(b, at + 4, first);
    }
    // Swapping equal ranks would leave the file as it was, and the check would then rightly find
    // nothing.
    ASSERT_NE(before, b) << "every pair of ranks equal";
  });
}

// The page minima file `minima` of `d` given the stamp of the content of
// the rank file `rank` now, as if written for it.
void Restamp(const std::string& d, const std::string& minima, const std::string& rank) {
  const std::string r = vntest::ReadAll(d + "/" + rank);
  // The stamp is taken from the file as it is on disk at this moment, so a change to the ranks has
  // to be written before this is called.
  const uint64_t stamp = Query::Internal::CharPostingsFormat::Stamp(
      reinterpret_cast<const uint8_t*>(r.data()), r.size());
  // Only the stamp is replaced. The recorded size and name stay, so the minima pass for the rank
  // file only if those two already fit it.
  Edit(d + "/" + minima, [stamp](std::string& b) { PutU64At(b, kRankStamp, stamp); });
}

// The minima files of `d` that name `rank`.
std::vector<std::string> MinimaNaming(const std::string& d, const std::string& rank) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(d)) {
    const std::string name = e.path().filename().string();
    // The name field is compared over its full 16 bytes with NUL padding, so a longer name that
    // merely begins with rank does not match. The padding length requires rank to be at most 16
    // characters. Files that name no rank file are left out by the same comparison.
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "_min.idx") == 0 &&
        vntest::ReadAll(e.path().string())
                .compare(kRankName, 16, rank + std::string(16 - rank.size(), '\0')) == 0)
      out.push_back(name);
  }
  return out;
}

// Each change keeps what the quick check can compare: the level above still fits the level below,
// and the size and stamp of the rank file named are right. What remains wrong is the relation to
// the entries and their ranks, which only the deep check works out again.
const DeepDamage kDeepDamages[] = {
    {"a key of level 1 that is not its run's smallest one higher", "PY_min.idx",
     [](const std::string& d) {
       Edit(d + "/PY_min.idx", [](std::string& b) {
         const uint32_t s = DeepSection(b);
         // Key 0 of level 2 is the smallest of the first run of level 1, so a key of that run that
         // differs from it is larger and can grow without changing the minimum.
         const uint64_t smallest = U64At(b, Level2At(b, s));
         uint32_t i = 0;
         // The search stays within the first 32 keys, the run under key 0 of level 2. With keys 5,
         // 5, 9 it stops at the 9, which becomes 10 while the smallest is still 5.
         while (i + 1 < std::min(32u, Level1Keys(b, s)) &&
                U64At(b, LevelsAt(b, s) + 8 * i) == smallest)
           ++i;
         const size_t at = LevelsAt(b, s) + 8 * i;
         ASSERT_NE(smallest, U64At(b, at)) << "every key of the run is its smallest";
         PutU64At(b, at, U64At(b, at) + 1);
       });
     },
     "of level 1 is"},
    {"an other-column key of level 1 that is not its run's", "FPY_min.idx",
     [](const std::string& d) {
       Edit(d + "/FPY_min.idx", [](std::string& b) {
         const uint32_t s = DeepSection(b);
         // One of level 1 whose key above is of another run: changing it
         // leaves level 2 the same.
         uint32_t i = 0;
         // Key i of level 1 lies under key i / 32 of level 2, so key 40 is compared with key 1 of
         // both level 2 tables. A key equal to either is passed over, because level 2 may depend
         // on it. UINT64_MAX is passed over too, since adding one would wrap it to 0.
         while (i + 1 < Level1Keys(b, s) &&
                (U64At(b, OthersAt(b, s) + 8 * i) == UINT64_MAX ||
                 U64At(b, OthersAt(b, s) + 8 * i) == U64At(b, Others2At(b, s) + 8 * (i / 32)) ||
                 U64At(b, OthersAt(b, s) + 8 * i) == U64At(b, Level2At(b, s) + 8 * (i / 32))))
           ++i;
         const size_t at = OthersAt(b, s) + 8 * i;
         ASSERT_NE(UINT64_MAX, U64At(b, at)) << "no other-column key to change";
         PutU64At(b, at, U64At(b, at) + 1);
       });
     },
     "other-column key"},
    {"every rank of name.rnk one higher, the minima stamped for it", "ZW_min.idx",
     [](const std::string& d) {
       // Adding one to each rank keeps their order, yet the keys were made with the old values, so
       // the deep check computes other keys from the same entries.
       Edit(d + "/name.rnk", [](std::string& b) {
         for (size_t at = 0; at + 4 <= b.size(); at += 4) PutU32At(b, at, U32At(b, at) + 1);
       });
       const std::vector<std::string> minima = MinimaNaming(d, "name.rnk");
       ASSERT_EQ(3u, minima.size()) << "name.rnk orders three indexes";
       // Every file that names name.rnk needs the new stamp. One left with the old stamp would
       // already fail the quick check, which this case needs to pass.
       for (const std::string& m : minima) Restamp(d, m, "name.rnk");
     },
     "with the ranks of name.rnk give"},
    {"ZW_min.idx naming enm.rnk, of the same size, stamped for it", "ZW_min.idx",
     [](const std::string& d) {
       // The new name is given with its length, 8, so that its NUL is copied as well. It covers
       // the 8 characters of "name.rnk" exactly, which leaves the padding behind it and the file
       // size unchanged.
       Edit(d + "/ZW_min.idx", [](std::string& b) { b.replace(kRankName, 8, "enm.rnk\0", 8); });
       Restamp(d, "ZW_min.idx", "enm.rnk");
     },
     "with the ranks of enm.rnk give"},
};

// Holds two built directories shared by the tests: "good", which they copy and damage, and
// "other", built from different text so that its files carry other sizes and stamps. Neither may
// be changed in place, since later tests read them again.
class PageMinimaCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new vntest::TempDir();
    std::ostringstream source;
    // Returning early leaves built_ false, and each test asserts it first, so a failed build shows
    // up as a failure in the tests and not as a confusing check result.
    if (!Indexer::WriteSyntheticSourceFromText(vntest::BuilderFixtureText(), 3000, 7, source).ok)
      return;
    Indexer::BuildOptions options;
    built_ = Indexer::BuildIndexDirectoryFromText(source.str(), dir_->File("good"), options).ok &&
             Indexer::BuildIndexDirectoryFromText(vntest::BuilderFixtureText(), dir_->File("other"),
                                                  options)
                 .ok;
  }
  static void TearDownTestSuite() { delete dir_; }
  std::string Copy(const std::string& name) {
    const std::string copy = dir_->File(name);
    // fs::copy fails on files that already exist, so a leftover copy of the same name is removed
    // first. Without the recursive option only the files directly in the directory are copied.
    fs::remove_all(copy);
    fs::copy(dir_->File("good"), copy);
    return copy;
  }
  static vntest::TempDir* dir_;
  static bool built_;
};
vntest::TempDir* PageMinimaCheck::dir_ = nullptr;
bool PageMinimaCheck::built_ = false;

TEST_F(PageMinimaCheck, TheBuiltFilesPassBothChecks) {
  ASSERT_TRUE(built_);
  const std::string b = vntest::ReadAll(dir_->File("good/PY_min.idx"));
  ASSERT_LT(DeepSection(b), SectionsOf(b)) << "no section of two levels to damage";
  for (bool deep : {false, true}) {
    std::vector<std::string> lines;
    const VnBase::Status r = Indexer::CheckIndexDirectory(
        dir_->File("good"), [&](const std::string& l) { lines.push_back(l); }, deep);
    EXPECT_TRUE(r.ok()) << r.ToString();
    size_t passed = 0;
    // Each line that names a minima file and reports ok adds one. Nine files give 9 lines in the
    // quick check and 18 in the deep one, which reports each file a second time.
    for (const std::string& l : lines)
      passed += l.find("_min.idx: ") != std::string::npos && l.find(": ok") != std::string::npos;
    EXPECT_EQ(deep ? 18u : 9u, passed) << "each file checked, by the deep check twice";
  }
}

TEST_F(PageMinimaCheck, FindsDamageToTheHeaderTableAndLevels) {
  ASSERT_TRUE(built_);
  int n = 0;
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(std::string(d.file) + ": " + d.what);
    const std::string copy = Copy("bad" + std::to_string(n++));
    const std::string path = copy + "/" + d.file;
    const std::string whole = vntest::ReadAll(path);
    std::string bytes = whole;
    d.apply(bytes);
    // Guards against a row that writes the value already there: the file would be whole, and the
    // expected fault would be missing for the wrong reason.
    ASSERT_NE(whole, bytes) << "the damage found nothing to change";
    ASSERT_TRUE(vntest::WriteFile(path, bytes));
    const VnBase::Status r = Indexer::CheckIndexDirectory(copy);
    EXPECT_EQ(VnBase::StatusCode::kCorrupt, r.code()) << r.ToString();
    EXPECT_TRUE(r.hasOffset());
    EXPECT_EQ(d.file, r.file()) << r.message();
    EXPECT_NE(std::string::npos, r.message().find(d.fault)) << r.message();
    fs::remove_all(copy);
  }
}

TEST_F(PageMinimaCheck, TheDeepCheckFindsKeysThatAreNotTheEntries) {
  ASSERT_TRUE(built_);
  int n = 0;
  for (const DeepDamage& d : kDeepDamages) {
    SCOPED_TRACE(d.what);
    const std::string copy = Copy("deep" + std::to_string(n++));
    d.apply(copy);
    // The damage is applied through nested void functions and callbacks, so a fatal failure there
    // does not stop this test by itself. Going on would check a directory that was not damaged as
    // intended.
    if (::testing::Test::HasFatalFailure()) return;
    // The quick check has to pass first. Otherwise the case would show damage that needs no deep
    // check, and the result below would prove nothing about it.
    const VnBase::Status quick = Indexer::CheckIndexDirectory(copy);
    EXPECT_TRUE(quick.ok()) << quick.ToString();
    const VnBase::Status deep = Indexer::CheckIndexDirectory(copy, nullptr, true);
    EXPECT_EQ(d.file, deep.file()) << deep.ToString();
    EXPECT_NE(std::string::npos, deep.message().find(d.fault)) << deep.message();
    fs::remove_all(copy);
  }
}

// A rank file of the size the minima record but of other ranks is found by
// the quick check, which names the first minima file written for it.
TEST_F(PageMinimaCheck, FindsARankFileOfOtherRanks) {
  ASSERT_TRUE(built_);
  struct Case {
    const char* what;
    void (*apply)(const std::string& dir);
    const char* fault;
  };
  const Case cases[] = {
      {"the ranks of name.rnk swapped in pairs",
       [](const std::string& d) { SwapRanks(d, "name.rnk"); }, "written for another name.rnk"},
      {"ZW_min.idx naming enm.rnk, of the same size",
       [](const std::string& d) {
         Edit(d + "/ZW_min.idx", [](std::string& b) { b.replace(kRankName, 8, "enm.rnk\0", 8); });
       },
       "written for another enm.rnk"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string copy = Copy("ranks" + std::to_string(n++));
    const std::string before = vntest::ReadAll(copy + "/name.rnk");
    c.apply(copy);
    if (::testing::Test::HasFatalFailure()) return;
    // Equal sizes rule out the recorded size as the reason for the refusal, so what the check
    // finds must be the stamp.
    EXPECT_EQ(before.size(), vntest::ReadAll(copy + "/name.rnk").size());
    const VnBase::Status r = Indexer::CheckIndexDirectory(copy);
    EXPECT_EQ(VnBase::StatusCode::kCorrupt, r.code()) << r.ToString();
    EXPECT_EQ("ZW_min.idx", r.file()) << r.ToString();
    EXPECT_TRUE(r.hasOffset() && r.offset() == kRankStamp) << r.ToString();
    EXPECT_NE(std::string::npos, r.message().find(c.fault)) << r.message();
    fs::remove_all(copy);
  }
}

// A file without columns (version 1, as an older build wrote them) passes
// both checks; damage to the fields that are zero there is found.
TEST_F(PageMinimaCheck, AFileWithoutColumnsIsCheckedAsBefore) {
  ASSERT_TRUE(built_);
  const std::string copy = Copy("version1");
  const std::string rank = vntest::ReadAll(copy + "/name.rnk");
  std::vector<uint32_t> ranks;
  // The rank file is a plain run of 4-byte ranks, so this gives the writer the same ranks the
  // built files were made with.
  for (size_t at = 0; at + 4 <= rank.size(); at += 4) ranks.push_back(U32At(rank, at));
  Indexer::PageMinimaInput in;
  // The minima must carry the size and stamp of the suffix index beside them, or the check would
  // refuse them as built for another one.
  ASSERT_TRUE(Query::Internal::SuffixIndexStamp((copy + "/PY_sfx.idx").c_str(), in.suffixIndexSize,
                                                in.suffixIndexStamp));
  in.rankFileName = "name.rnk";
  // The input holds a pointer to the local vector, which therefore has to stay alive and unchanged
  // until WritePageMinima returns.
  in.ranks = &ranks;
  Query::Utility::FileDataReader index;
  ASSERT_TRUE(index.Open((copy + "/PY_sfx.idx").c_str()).ok());
  Indexer::SuffixIndexFileEntries entries;
  ASSERT_TRUE(entries.Attach(index));
  ASSERT_TRUE(Indexer::WritePageMinima(copy + "/PY_min.idx", in, entries).ok());
  const std::string whole = vntest::ReadAll(copy + "/PY_min.idx");
  // Makes sure the writer, given no columns, really produced version 1. Otherwise the checks below
  // would only repeat those of version 2.
  ASSERT_EQ(1u, U32At(whole, 4));
  for (bool deep : {false, true}) {
    const VnBase::Status r = Indexer::CheckIndexDirectory(copy, nullptr, deep);
    EXPECT_TRUE(r.ok()) << r.ToString();
  }
  // Both places hold offsets in version 2: 68 that of the column table, and 72 + 12 = 84 that of
  // the first section's other-column keys. In version 1 they must be zero, so writing a 1 is
  // damage, reported at that very offset.
  const struct {
    size_t at;
    const char* fault;
  } damages[] = {{68, "reserved header bytes are not zero"},
                 {RecordOf(0) + 12, "reserved bytes are not zero"}};
  for (const auto& d : damages) {
    // Each damage starts again from the whole file, so the second is not hidden behind the first.
    std::string b = whole;
    PutU32At(b, d.at, 1);
    ASSERT_TRUE(vntest::WriteFile(copy + "/PY_min.idx", b));
    const VnBase::Status r = Indexer::CheckIndexDirectory(copy);
    EXPECT_EQ("PY_min.idx", r.file()) << r.ToString();
    EXPECT_TRUE(r.hasOffset() && r.offset() == d.at) << r.ToString();
    EXPECT_NE(std::string::npos, r.message().find(d.fault)) << r.message();
  }
  fs::remove_all(copy);
}

// The minima of another build's index, of the same name, are refused:
// they were written for another suffix index.
TEST_F(PageMinimaCheck, RefusesTheFileOfAnotherBuild) {
  ASSERT_TRUE(built_);
  for (const char* file : {"PY_min.idx", "ZW_min.idx"}) {
    SCOPED_TRACE(file);
    const std::string copy = Copy("other" + std::string(file));
    // The copy already has a file of this name, and without overwrite_existing copy_file would
    // report an error instead of replacing it.
    fs::copy_file(dir_->File("other/") + file, copy + "/" + file,
                  fs::copy_options::overwrite_existing);
    const VnBase::Status r = Indexer::CheckIndexDirectory(copy);
    EXPECT_EQ(file, r.file()) << r.ToString();
    EXPECT_NE(std::string::npos, r.message().find("built for")) << r.message();
    fs::remove_all(copy);
  }
}

}  // namespace
