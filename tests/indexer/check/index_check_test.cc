// The directory check accepts what the builder writes and finds damage
// injected at chosen places of every file type, naming the file.
#include "indexer/check/index_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

#include "indexer/builder/index_builder.h"
#include "indexset/index_set_manifest.h"
#include "tests/indexer/builder/index_builder_fixture.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mixed_builds.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using vntest::PutU32At;
using vntest::U32At;

struct Damage {
  const char* file;
  const char* what;
  void (*apply)(std::string& bytes);
  const char* fault = nullptr;  // when set: a part of the fault's message
  // A structure that breaks its format; a file grown past what its format
  // allows is refused unread.
  VnBase::StatusCode code = VnBase::StatusCode::kCorrupt;
};

// The name text files (docs/formats/name_texts.md): where entry i of the
// offset table is, its start without the no-text flag, the name count.
// A damage that does not find what it needs leaves the file whole, and
// its case fails.
constexpr uint32_t kTextsTable = 48;
// Entry 2 is at 48 + 4 * 2 = 56. The table has one entry more than there are names, so passing the
// name count gives the closing entry, which holds the size of all texts.
uint32_t EntryAt(uint32_t i) { return kTextsTable + 4 * i; }
// The top bit is the no-text flag and the other 31 are the start, so an entry of 0x80000005 gives
// 5.
uint32_t StartOf(const std::string& b, uint32_t i) { return U32At(b, EntryAt(i)) & 0x7FFFFFFFu; }
uint32_t NameCountOf(const std::string& b) { return U32At(b, 24); }
// The first name whose text has at least `bytes` bytes.
uint32_t FirstTextOf(const std::string& b, uint32_t bytes) {
  // A text's length is not stored; it is the next entry's start less its own. With starts 0, 0, 3
  // and `bytes` 1, name 0 has length 0 and is passed over, and name 1 has length 3 and is
  // returned.
  uint32_t i = 0;
  while (i + 1 < NameCountOf(b) && StartOf(b, i + 1) - StartOf(b, i) < bytes) ++i;
  // If no earlier name is long enough, this is the last name, whose own length has not been
  // tested.
  return i;
}

const Damage kDamages[] = {
    {"query.ada", "record count 0", [](std::string& b) { PutU32At(b, 0, 0); }},
    {"query.ada", "a parent after its child",
     [](std::string& b) { PutU32At(b, U32At(b, 4) + 20, 7); }},
    {"query.ada", "code directory pointer width", [](std::string& b) { b[U32At(b, 16) + 3] = 9; }},
    {"Poi_Ac.qdx", "magic", [](std::string& b) { b[0] = 'X'; }},
    // Records the open does not read; the whole-file check does.
    {"Poi_Ac.qdx", "the last feature's group",
     [](std::string& b) { b[U32At(b, 20) + 24 * (U32At(b, 16) - 1) + 20] = 2; }},
    {"Ada_POI.qdx", "the last point's longitude",
     [](std::string& b) { b[U32At(b, 36) + 16 * (U32At(b, 32) - 1) + 7] = 0x7f; }},
    {"Poi_Ac.fid", "row count", [](std::string& b) { PutU32At(b, 0, U32At(b, 0) + 1); }},
    {"Poi_Ac.fid", "a range past the names",
     [](std::string& b) { PutU32At(b, U32At(b, 28) + 8 * 33 + 4, 5000); }},
    {"Ada_POI.fid", "feature ID of another file",
     [](std::string& b) { PutU32At(b, U32At(b, 24) + 4, 99); }},
    {"name.rnk", "one rank short", [](std::string& b) { b.resize(b.size() - 4); }},
    {"exrd.rnk", "one rank too many", [](std::string& b) { b += "abcd"; }, "not read",
     VnBase::StatusCode::kLimitExceeded},
    {"ZW_sfx.idx", "section count", [](std::string& b) { PutU32At(b, 0, 1); }},
    {"ZW_sfx.idx", "generator name", [](std::string& b) { b[40] = 'x'; }},
    {"ZW_sfx.idx", "first and last entries swapped",
     [](std::string& b) {
       uint32_t table = U32At(b, 4);
       uint32_t sa = U32At(b, table + 4), last = sa + U32At(b, table) - 4;
       uint32_t e0 = U32At(b, sa);
       PutU32At(b, sa, U32At(b, last));
       PutU32At(b, last, e0);
     }},
    {"PY_sfx.idx", "entry at an unmarked position",
     [](std::string& b) { PutU32At(b, U32At(b, U32At(b, 4) + 4), 200); }},
    {"ENG_sfx.idx", "directory range",
     [](std::string& b) {
       uint32_t dir = U32At(b, U32At(b, 4) + 12);
       // The root's value: [0, count) becomes [1, count).
       PutU32At(b, dir + 4 + 3, 1);
     }},
    {"FPY_sfx.idx", "the first entry moved inside its syllable",
     [](std::string& b) {
       const uint32_t sa = U32At(b, U32At(b, 4) + 4);
       PutU32At(b, sa, U32At(b, sa) + 1);
     }},
    {"ZW_chr.idx", "magic", [](std::string& b) { b[3] = 'X'; }},
    {"ZW_chr.idx", "version 2", [](std::string& b) { PutU32At(b, 4, 2); }},
    {"ZW_chr.idx", "the suffix index's size", [](std::string& b) { b[8] ^= 1; }},
    {"ZW_chr.idx", "the suffix index's stamp", [](std::string& b) { b[20] ^= 1; }},
    {"ZW_chr.idx", "name count", [](std::string& b) { PutU32At(b, 24, U32At(b, 24) + 1); }},
    {"ZW_chr.idx", "a table past the end",
     [](std::string& b) { PutU32At(b, 28, static_cast<uint32_t>(b.size())); }},
    {"ZW_chr.idx", "the table at 49", [](std::string& b) { PutU32At(b, 32, 49); },
     "not right after the header"},
    {"ZW_chr.idx", "the postings a posting past the table's end",
     [](std::string& b) { PutU32At(b, 36, U32At(b, 36) + 4); },
     "not right after the character table"},
    {"ZW_chr.idx", "first two units swapped",
     [](std::string& b) {
       const uint32_t table = U32At(b, 32);
       std::swap(b[table], b[table + 12]);
       std::swap(b[table + 1], b[table + 13]);
     }},
    {"ZW_chr.idx", "a run of no postings",
     [](std::string& b) { PutU32At(b, U32At(b, 32) + 8, 0); }},
    {"ZW_chr.idx", "the second run overlapping the first",
     [](std::string& b) { PutU32At(b, U32At(b, 32) + 16, U32At(b, U32At(b, 32) + 16) - 1); }},
    {"ZW_chr.idx", "a posting naming no name",
     [](std::string& b) { PutU32At(b, U32At(b, 36), U32At(b, 24) << 8); }},
    {"ZW_chr.idx", "two postings of a run swapped",
     [](std::string& b) {
       // The first run of two or more postings.
       uint32_t at = U32At(b, 32);
       while (U32At(b, at + 8) < 2) at += 12;
       const uint32_t p = U32At(b, 36) + 4 * U32At(b, at + 4), v = U32At(b, p);
       PutU32At(b, p, U32At(b, p + 4));
       PutU32At(b, p + 4, v);
     }},
    {"ZW_chr.idx", "a posting of no run", [](std::string& b) { vntest::AppendU32(b, 0); }},
    {"ZW_chr.idx", "cut inside a posting", [](std::string& b) { b.resize(b.size() - 2); }},
    {"PY_txt.idx", "magic", [](std::string& b) { b[0] = 'X'; }, "no name text magic"},
    {"PY_txt.idx", "version 2", [](std::string& b) { PutU32At(b, 4, 2); }, "version 2, not 1"},
    {"PY_txt.idx", "the suffix index's size", [](std::string& b) { b[8] ^= 1; },
     "built for a suffix index of"},
    {"TL_txt.idx", "the suffix index's stamp", [](std::string& b) { b[16] ^= 1; },
     "the stamp of its header and section table differs"},
    {"TL_txt.idx", "name count", [](std::string& b) { PutU32At(b, 24, U32At(b, 24) + 1); },
     " names of Poi_Ac.fid"},
    {"PY_txt.idx", "unit bytes 3", [](std::string& b) { PutU32At(b, 28, 3); },
     "units of 3 bytes, not 1 or 2"},
    {"TL_txt.idx", "a start decreasing",
     [](std::string& b) {
       // The name after the first text begins after byte 0: its start
       // back to 0 (its flag kept).
       const uint32_t at = EntryAt(FirstTextOf(b, 1) + 2);
       PutU32At(b, at, U32At(b, at) & 0x80000000u);
     },
     "'s text begins at byte 0 of the texts, before name"},
    {"PY_txt.idx", "the last entry not textsSize",
     [](std::string& b) {
       const uint32_t at = EntryAt(NameCountOf(b));
       PutU32At(b, at, U32At(b, at) ^ 1);
     },
     "the offset table's last entry is"},
    {"TL_txt.idx", "the last entry flagged",
     [](std::string& b) {
       const uint32_t at = EntryAt(NameCountOf(b));
       PutU32At(b, at, U32At(b, at) | 0x80000000u);
     },
     "the offset table's last entry carries the no-text flag"},
    {"PY_txt.idx", "a name with a text flagged as having none",
     [](std::string& b) {
       const uint32_t at = EntryAt(FirstTextOf(b, 1));
       PutU32At(b, at, U32At(b, at) | 0x80000000u);
     },
     "is marked as having no text, but its text has"},
    {"ENG_txt.idx", "a text of more than 256 units",
     [](std::string& b) {
       // Name 0's text runs to the end: every later name empty, flags kept.
       const uint32_t size = U32At(b, 40);
       if (size <= 256 || StartOf(b, 0) != 0 || (U32At(b, EntryAt(0)) & 0x80000000u) != 0) return;
       for (uint32_t i = 1; i < NameCountOf(b); ++i)
         PutU32At(b, EntryAt(i), size | (U32At(b, EntryAt(i)) & 0x80000000u));
     },
     "units, more than the 256 a search reads"},
    {"PY_txt.idx", "the zero field", [](std::string& b) { PutU32At(b, 44, 1); },
     "reserved header bytes are not zero"},
    {"PY_txt.idx", "the offset table one entry on", [](std::string& b) { PutU32At(b, 32, 52); },
     "offset table at 52, not right after the header at 48"},
    {"PY_txt.idx", "the texts one byte on",
     [](std::string& b) { PutU32At(b, 36, U32At(b, 36) + 1); }, "entries ends at"},
    {"PY_txt.idx", "cut", [](std::string& b) { b.resize(b.size() - 1); }, "; the file has"},
    {"PY_txt.idx", "a byte after the texts", [](std::string& b) { b += 'x'; }, "; the file has"},
    {"ZW_txt.idx", "a text of an odd number of bytes, two a unit",
     [](std::string& b) {
       // Two bytes a unit here: a text of 2 or more bytes one byte shorter.
       if (U32At(b, 28) != 2) return;
       const uint32_t at = EntryAt(FirstTextOf(b, 2) + 1);
       PutU32At(b, at, U32At(b, at) - 1);
     },
     "bytes, no multiple of the 2 bytes a unit"},
    {"PY.pad", "alphabet size", [](std::string& b) { PutU32At(b, 8, 300); }},
    {"Ada_FPY.pad", "alphabet size", [](std::string& b) { PutU32At(b, 8, 257); }},
    {"ENG.pad", "deep block threshold 0",
     [](std::string& b) { PutU32At(b, 16 + 2 * U32At(b, 8) + 8, 0); }, "deep block of depth"},
    {"PY.pad", "deep block depth 127",
     [](std::string& b) { PutU32At(b, 16 + 2 * U32At(b, 8) + 4, 127); }, "deep block of depth"},
    {"TL.pad", "a cell past the end",
     [](std::string& b) { PutU32At(b, U32At(b, 12), static_cast<uint32_t>(b.size())); }},
    {"Ada_PY.pad", "a cell value cut short",
     [](std::string& b) {
       uint32_t off = U32At(b, U32At(b, 12));
       b[off + 4 + 1] = 1;  // the root's value length
     }},
};

// Shares one built directory among all tests. It must stay as built: tests that damage or remove
// something work on their own copy under another name in the same temporary directory.
class IndexCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new vntest::TempDir();
    // The options stay at their defaults, and the tests below depend on what these write: the name
    // texts and the character postings must both be there to be damaged or removed.
    Indexer::BuildOptions options;
    built_ = Indexer::BuildIndexDirectoryFromText(vntest::BuilderFixtureText(), dir_->File("good"),
                                                  options)
                 .ok;
  }
  // The directory is held by pointer so that it ends here, with the suite, and not during static
  // destruction.
  static void TearDownTestSuite() { delete dir_; }
  static vntest::TempDir* dir_;
  static bool built_;
};
vntest::TempDir* IndexCheck::dir_ = nullptr;
// Stays false unless the build reports success. Each test asserts it first, so a failed build
// shows up as such and not as a string of odd check results.
bool IndexCheck::built_ = false;

TEST_F(IndexCheck, AcceptsABuiltDirectory) {
  ASSERT_TRUE(built_);
  VnBase::Status r = Indexer::CheckIndexDirectory(dir_->File("good"));
  EXPECT_TRUE(r.ok()) << r.file() << " @" << r.offset() << ": " << r.message();
}

TEST_F(IndexCheck, FindsInjectedDamageInEveryFileType) {
  ASSERT_TRUE(built_);
  int n = 0;
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(std::string(d.file) + ": " + d.what);
    std::string copy = dir_->File("bad" + std::to_string(n++));
    fs::copy(dir_->File("good"), copy);
    std::string path = copy + "/" + d.file;
    std::string bytes = vntest::ReadAll(path);
    d.apply(bytes);
    ASSERT_TRUE(vntest::WriteFile(path, bytes));
    VnBase::Status r = Indexer::CheckIndexDirectory(copy);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(d.code, r.code()) << r.ToString();
    EXPECT_TRUE(r.hasOffset());
    EXPECT_EQ(r.file(), d.file) << r.message();
    if (d.fault != nullptr) {
      EXPECT_NE(std::string::npos, r.message().find(d.fault)) << r.message();
    }
  }
}

TEST_F(IndexCheck, ReportsAMissingFile) {
  ASSERT_TRUE(built_);
  std::string copy = dir_->File("missing");
  fs::copy(dir_->File("good"), copy);
  fs::remove(copy + "/ENG.pad");
  VnBase::Status r = Indexer::CheckIndexDirectory(copy);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.file(), "ENG.pad");
  EXPECT_EQ(VnBase::StatusCode::kNotFound, r.code());
  EXPECT_EQ("ENG.pad: offset 0: missing or unreadable", r.ToString());
}

// A group of files a directory built before them lacks as a whole: a
// directory without all of them passes both checks and the check says
// what is not answered; one with some of them only names the first one
// missing.
TEST_F(IndexCheck, TakesADirectoryWithoutAGroupOfFilesButNotWithSomeOfThem) {
  ASSERT_TRUE(built_);
  const struct {
    Query::FileGroup group;
    const char* files;     // as the fault names them
    const char* notFound;  // what the absent line says is not answered
  } groups[] = {
      {Query::FileGroup::kFullPinyin, "full-pinyin", "before full pinyin"},
      {Query::FileGroup::kAreaNames, "area Chinese-character and English",
       "before areas by Chinese characters and by English"},
  };
  for (const auto& g : groups) {
    const std::vector<std::string>& group = Query::GroupFileNames(g.group);
    ASSERT_GE(group.size(), 3u);
    for (size_t kept = 0; kept < group.size(); ++kept) {
      // All removed, then all but one of them: the first one missing is
      // named.
      SCOPED_TRACE(::testing::Message() << g.files << ", kept " << kept);
      const std::string copy = dir_->File("group" + std::to_string(kept));
      fs::copy(dir_->File("good"), copy);
      for (size_t i = 0; i < group.size(); ++i)
        if (kept == 0 || i != kept) fs::remove(copy + "/" + group[i]);
      std::vector<std::string> lines;
      const VnBase::Status quick =
          Indexer::CheckIndexDirectory(copy, [&](const std::string& l) { lines.push_back(l); });
      const VnBase::Status deep = Indexer::CheckIndexDirectory(copy, nullptr, true);
      if (kept == 0) {
        EXPECT_TRUE(quick.ok()) << quick.file() << ": " << quick.message();
        EXPECT_TRUE(deep.ok()) << deep.file() << ": " << deep.message();
        size_t said = 0;
        for (const std::string& l : lines) {
          said += l.compare(0, group[0].size(), group[0]) == 0 &&
                  l.find(": absent (a directory built " + std::string(g.notFound)) !=
                      std::string::npos &&
                  l.find("finds nothing") != std::string::npos;
        }
        EXPECT_EQ(1u, said) << "the check says it found none of them and what is not answered";
        fs::remove_all(copy);
        continue;
      }
      EXPECT_FALSE(quick.ok());
      EXPECT_FALSE(deep.ok());
      EXPECT_EQ(group[0], quick.file()) << quick.message();
      EXPECT_EQ(group[0] + ": offset 0: missing, while " + group[kept] + " of the " + g.files +
                    " files is there",
                quick.ToString());
      fs::remove_all(copy);
    }
  }
}

// The character postings, the name texts and the page minima are
// optional: a directory without them (written without them, for a
// generator that leaves positions unmarked, or with "nameTexts" or
// "pageMinima" false) passes both checks, and the check says of each that
// it is absent.
TEST_F(IndexCheck, TakesADirectoryWithoutItsOptionalFiles) {
  ASSERT_TRUE(built_);
  std::vector<std::string> texts, minima;
  for (const std::string& f : Query::OptionalIndexFileNames()) {
    if (f.size() > 8 && f.compare(f.size() - 8, 8, "_txt.idx") == 0) texts.push_back(f);
    if (f.size() > 8 && f.compare(f.size() - 8, 8, "_min.idx") == 0) minima.push_back(f);
  }
  ASSERT_EQ(9u, texts.size());  // one beside each suffix index
  ASSERT_EQ(9u, minima.size());
  const std::vector<std::string> cases[] = {{"ZW_chr.idx"}, texts, minima};
  int n = 0;
  for (const std::vector<std::string>& removed : cases) {
    SCOPED_TRACE(removed[0]);
    const std::string copy = dir_->File("optional" + std::to_string(n++));
    fs::copy(dir_->File("good"), copy);
    for (const std::string& f : removed) {
      ASSERT_TRUE(fs::is_regular_file(copy + "/" + f)) << f;
      fs::remove(copy + "/" + f);
    }
    std::vector<std::string> lines;
    const VnBase::Status quick =
        Indexer::CheckIndexDirectory(copy, [&](const std::string& l) { lines.push_back(l); });
    const VnBase::Status deep = Indexer::CheckIndexDirectory(copy, nullptr, true);
    EXPECT_TRUE(quick.ok()) << quick.file() << ": " << quick.message();
    EXPECT_TRUE(deep.ok()) << deep.file() << ": " << deep.message();
    for (const std::string& f : removed) {
      bool said = false;
      for (const std::string& l : lines) said = said || l.rfind(f + ": absent (optional", 0) == 0;
      EXPECT_TRUE(said) << f;
    }
    fs::remove_all(copy);
  }
}

// The optional files of a build of the same layout (a name renamed to one
// as long) beside another's core files: the quick check names the first.
TEST_F(IndexCheck, NamesAnOptionalFileOfAnotherBuild) {
  vntest::TempDir tmp;
  const std::string mixed = tmp.File("mixed");
  ASSERT_GT(vntest::BuildMixedDirectory(tmp.File("old"), mixed), 10u);
  const VnBase::Status quick = Indexer::CheckIndexDirectory(mixed);
  EXPECT_FALSE(quick.ok());
  const std::string file = fs::path(quick.file()).filename().string();
  EXPECT_TRUE(file.size() > 8 && (file.compare(file.size() - 8, 8, "_txt.idx") == 0 ||
                                  file.compare(file.size() - 8, 8, "_chr.idx") == 0 ||
                                  file.compare(file.size() - 8, 8, "_min.idx") == 0))
      << quick.file() << ": " << quick.message();
}

// Files of the wrong kind or size are refused before anything is read: a
// FIFO would block the check for ever, a device or a sparse giant would
// make it read without end (700 MB a second from /dev/zero).
TEST_F(IndexCheck, RefusesFilesOfTheWrongKindOrSizeUnread) {
  ASSERT_TRUE(built_);
  enum Kind { kFifo, kDevice, kSparse };
  struct Case {
    const char* file;
    Kind kind;
    uint64_t bytes;  // kSparse: the file's size
    const char* message;
  };
  const Case cases[] = {
      {"query.ada", kFifo, 0, "no regular file"},
      {"Poi_Ac.qdx", kFifo, 0, "no regular file"},
      {"Poi_Ac.fid", kFifo, 0, "no regular file"},
      {"PY.pad", kFifo, 0, "no regular file"},
      {"name.rnk", kDevice, 0, "no regular file"},
      {"ZW_sfx.idx", kDevice, 0, "no regular file"},
      {"ZW_chr.idx", kFifo, 0, "no regular file"},
      {"PY_txt.idx", kFifo, 0, "no regular file"},
      {"enm.rnk", kSparse, 1u << 30, "not read"},                // one rank per name only
      {"TL.pad", kSparse, (uint64_t{1} << 32) + 1, "not read"},  // past 32-bit offsets
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string copy = dir_->File("kind" + std::to_string(n++));
    fs::copy(dir_->File("good"), copy);
    const std::string path = copy + "/" + c.file;
    fs::remove(path);
    std::vector<std::string> fifos;
    if (c.kind == kFifo) {
      ASSERT_TRUE(vntest::MakeFifo(path));
      fifos.push_back(path);
    } else if (c.kind == kDevice) {
      fs::create_symlink("/dev/zero", path);
    } else {
      { std::ofstream(path, std::ios::binary); }
      std::error_code ec;
      fs::resize_file(path, c.bytes, ec);
      if (ec) GTEST_SKIP() << "no sparse file of " << c.bytes << " bytes here: " << ec.message();
    }
    VnBase::Status r;
    EXPECT_TRUE(
        vntest::ReturnsWithoutBlocking([&] { r = Indexer::CheckIndexDirectory(copy); }, fifos, 20));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(c.file, r.file());
    // A file of the wrong kind is not taken; one too large is refused unread.
    EXPECT_EQ(c.kind == kSparse ? VnBase::StatusCode::kLimitExceeded
                                : VnBase::StatusCode::kInvalidArgument,
              r.code());
    EXPECT_NE(std::string::npos, r.message().find(c.message)) << r.message();
    fs::remove_all(copy);
  }
}

// Damage that leaves every file well formed but makes the searches answer
// differently: the quick check cannot see it (and says so), the deep check
// finds it against the texts the map data regenerate.
struct DeepDamage {
  const char* what;
  const char* file;  // the file the deep check must name
  // Takes the directory, not one file's bytes as in Damage, because several cases swap, copy or
  // remove more than one file.
  void (*apply)(const std::string& dir);
  const char* fault = nullptr;  // when set: a part of the fault's message
};

// A fatal assertion returns only from the function it stands in, here or in the edit passed in.
// The caller goes on, so the test asks for fatal failures after applying a damage.
void Edit(const std::string& path, const std::function<void(std::string&)>& edit) {
  std::string b = vntest::ReadAll(path);
  edit(b);
  ASSERT_TRUE(vntest::WriteFile(path, b));
}

void Swap(const std::string& a, const std::string& b) {
  // The first file's bytes are kept before it is overwritten; the second is read in full before
  // the first is written.
  const std::string x = vntest::ReadAll(a);
  ASSERT_TRUE(vntest::WriteFile(a, vntest::ReadAll(b)));
  ASSERT_TRUE(vntest::WriteFile(b, x));
}

// The first cell of PY.pad's root row whose category holds names.
uint64_t FirstFullCell(const std::string& pad) {
  // A cell is 8 bytes, the data's offset and then its length. With cells at 64, category 3 is at
  // 64 + 24 = 88 and its length at 92. The result is the cell's place in the file; 0 means none
  // was found, as the header is there.
  const uint32_t categories = U32At(pad, 4), cells = U32At(pad, 12);
  for (uint32_t c = 1; c < categories; ++c)
    if (U32At(pad, cells + 8 * c + 4) != 0) return cells + 8 * c;
  return 0;
}

const DeepDamage kDeepDamages[] = {
    {"pad cell length 0", "PY.pad",
     [](const std::string& d) {
       // A cell of length 0 reads as a category without names, which is a legal state. Only a
       // comparison with the map data shows that names are gone.
       Edit(d + "/PY.pad", [](std::string& b) { PutU32At(b, FirstFullCell(b) + 4, 0); });
     }},
    {"PY.pad deep block depth 2: its keywords of 3 are too rare to be past it", "PY.pad",
     [](const std::string& d) {
       Edit(d + "/PY.pad", [](std::string& b) { PutU32At(b, 16 + 2 * U32At(b, 8) + 4, 2); });
     },
     "past depth 2 occurs"},
    {"ENG.pad deep block depth 4: its keywords of 4 are missing", "ENG.pad",
     [](const std::string& d) {
       Edit(d + "/ENG.pad", [](std::string& b) { PutU32At(b, 16 + 2 * U32At(b, 8) + 4, 4); });
     },
     "is missing"},
    {"PY.pad and TL.pad swapped", "PY.pad",
     [](const std::string& d) { Swap(d + "/PY.pad", d + "/TL.pad"); }},
    {"PY.pad and ENG.pad swapped", "PY.pad",
     [](const std::string& d) { Swap(d + "/PY.pad", d + "/ENG.pad"); }},
    // In a directory without the areas' Chinese-character index, which
    // reads that attribute and would find the disorder it makes first.
    {"an area feature's first attribute off by one", "Ada_POI.qdx",
     [](const std::string& d) {
       Edit(d + "/Ada_POI.qdx", [](std::string& b) {
         const uint32_t features = U32At(b, 20);
         PutU32At(b, features, U32At(b, features) + 1);
       });
       using Query::IndexFile;
       for (IndexFile f : {IndexFile::kAreaHanziSuffixIndex, IndexFile::kAreaHanziNameTexts,
                           IndexFile::kAreaHanziPageMinima, IndexFile::kAreaEnglishSuffixIndex,
                           IndexFile::kAreaEnglishPad, IndexFile::kAreaEnglishNameTexts,
                           IndexFile::kAreaEnglishPageMinima})
         fs::remove(d + "/" + Query::FileName(f));
     }},
    {"type name count 0", "Poi_Ac.qdx",
     [](const std::string& d) {
       Edit(d + "/Poi_Ac.qdx", [](std::string& b) { PutU32At(b, 40, 0); });
     }},
    // Each suffix index moves with its name texts and page minima, which
    // would be named first otherwise (written for the other index).
    {"PY_sfx.idx and ENG_sfx.idx swapped", "PY_sfx.idx",
     [](const std::string& d) {
       Swap(d + "/PY_sfx.idx", d + "/ENG_sfx.idx");
       Swap(d + "/PY_txt.idx", d + "/ENG_txt.idx");
       Swap(d + "/PY_min.idx", d + "/ENG_min.idx");
       Swap(d + "/PY_rng.idx", d + "/ENG_rng.idx");
     }},
    {"ZW_sfx.idx and TL_sfx.idx swapped", "ZW_sfx.idx",
     [](const std::string& d) {
       Swap(d + "/ZW_sfx.idx", d + "/TL_sfx.idx");
       Swap(d + "/ZW_txt.idx", d + "/TL_txt.idx");
       Swap(d + "/ZW_min.idx", d + "/TL_min.idx");
       // Its postings and term followers, of the other suffix index, would
       // be named first, and so would the range keys of TL_sfx.idx (the
       // Chinese-character index has none).
       fs::remove(d + "/ZW_chr.idx");
       fs::remove(d + "/ZW_nxt.idx");
       fs::remove(d + "/ZW_anx.idx");
       fs::remove(d + "/TL_rng.idx");
     }},
    {"PY_txt.idx: the first byte of name 0's text changed", "PY_txt.idx",
     [](const std::string& d) {
       Edit(d + "/PY_txt.idx", [](std::string& b) {
         ASSERT_LT(StartOf(b, 0), StartOf(b, 1)) << "name 0 has an empty text";
         // Needs the assertion above: with an empty text this byte would belong to a later name,
         // and the message would name that one. No start moves, so the offset table still fits.
         b[U32At(b, 36) + StartOf(b, 0)] ^= 1;
       });
     },
     "name 0's text is \""},
    {"TL_txt.idx: a name without text given an empty one", "TL_txt.idx",
     [](const std::string& d) {
       Edit(d + "/TL_txt.idx", [](std::string& b) {
         // Looks for the first flagged name. Writing its start back without the flag turns "no
         // text" into "empty text", a difference that rests on that single bit and moves nothing
         // else.
         uint32_t i = 0;
         while (i < NameCountOf(b) && (U32At(b, EntryAt(i)) & 0x80000000u) == 0) ++i;
         ASSERT_LT(i, NameCountOf(b)) << "every name has a text";
         PutU32At(b, EntryAt(i), StartOf(b, i));
       });
     },
     " has a text; its generator gives it none"},
    {"ZW_chr.idx: the first unit one lower", "ZW_chr.idx",
     [](const std::string& d) {
       Edit(d + "/ZW_chr.idx", [](std::string& b) { --b[U32At(b, 32)]; });
     }},
    {"ZW_chr.idx: the last posting one position on", "ZW_chr.idx",
     [](const std::string& d) {
       // Postings hold the name above the low 8 bits and the position within them, so 0x0503
       // becomes 0x0504: the same name, position 4 instead of 3. Being the last of its run, it
       // still follows its neighbour in order.
       Edit(d + "/ZW_chr.idx",
            [](std::string& b) { PutU32At(b, b.size() - 4, U32At(b, b.size() - 4) + 1); });
     }},
    {"FPY.pad cell length 0", "FPY.pad",
     [](const std::string& d) {
       Edit(d + "/FPY.pad", [](std::string& b) { PutU32At(b, FirstFullCell(b) + 4, 0); });
     }},
    {"FPY_sfx.idx holding the initials", "FPY_sfx.idx",
     [](const std::string& d) {
       ASSERT_TRUE(vntest::WriteFile(d + "/FPY_sfx.idx", vntest::ReadAll(d + "/PY_sfx.idx")));
       ASSERT_TRUE(vntest::WriteFile(d + "/FPY_txt.idx", vntest::ReadAll(d + "/PY_txt.idx")));
       ASSERT_TRUE(vntest::WriteFile(d + "/FPY_min.idx", vntest::ReadAll(d + "/PY_min.idx")));
       ASSERT_TRUE(vntest::WriteFile(d + "/FPY_rng.idx", vntest::ReadAll(d + "/PY_rng.idx")));
     }},
    {"FPY.pad holding the initials", "FPY.pad",
     [](const std::string& d) {
       ASSERT_TRUE(vntest::WriteFile(d + "/FPY.pad", vntest::ReadAll(d + "/PY.pad")));
     }},
    {"Ada_FPY.pad holding the initials", "Ada_FPY.pad",
     [](const std::string& d) {
       ASSERT_TRUE(vntest::WriteFile(d + "/Ada_FPY.pad", vntest::ReadAll(d + "/Ada_PY.pad")));
     }},
};

TEST_F(IndexCheck, DeepCheckFindsDamageTheQuickOneCannot) {
  ASSERT_TRUE(built_);
  VnBase::Status good = Indexer::CheckIndexDirectory(dir_->File("good"), nullptr, true);
  EXPECT_TRUE(good.ok()) << good.file() << " @" << good.offset() << ": " << good.message();
  int n = 0;
  for (const DeepDamage& d : kDeepDamages) {
    SCOPED_TRACE(d.what);
    std::string copy = dir_->File("deep" + std::to_string(n++));
    fs::copy(dir_->File("good"), copy);
    d.apply(copy);
    if (::testing::Test::HasFatalFailure()) return;
    VnBase::Status quick = Indexer::CheckIndexDirectory(copy);
    VnBase::Status deep = Indexer::CheckIndexDirectory(copy, nullptr, true);
    EXPECT_FALSE(deep.ok());
    EXPECT_EQ(d.file, deep.file()) << deep.message();
    if (d.fault != nullptr) {
      EXPECT_NE(std::string::npos, deep.message().find(d.fault)) << deep.message();
    }
    if (quick.ok()) {
      EXPECT_NE(std::string::npos, std::string(Indexer::kQuickCheckLeavesOut).find("--deep"));
    }
    fs::remove_all(copy);
  }
}

}  // namespace
