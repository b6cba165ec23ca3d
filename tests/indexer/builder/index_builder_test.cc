// Building index directories: faulty source records are reported and left
// out while every good one is indexed, and a failed build leaves an
// existing directory as it was.
#include "indexer/builder/index_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "indexer/check/index_check.h"
#include "indexset/index_set_manifest.h"
#include "sfx/suffix_index_reader.h"
#include "tests/indexer/builder/index_builder_fixture.h"
#include "tests/support/directory_snapshot.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using vntest::ReadAll;

const char kAreas[] =
    "{\"type\":\"area\",\"code\":110000,\"level\":0,\"name\":\"北京市\","
    "\"pinyin\":\"BeiJingShi\",\"bounds\":[116,39,117,41]}\n";

// The name goes into the JSON unescaped, so it must not hold a quote or backslash. Further members
// in extra need their own leading comma. The point 116.5, 40 lies within the bounds of the area in
// kAreas.
std::string Road(const std::string& name, const std::string& extra = "") {
  return "{\"type\":\"feature\",\"layer\":\"road\",\"name\":\"" + name +
         "\",\"admin\":110000,\"lon\":116.5,\"lat\":40" + extra + "}\n";
}

TEST(IndexBuilder, ReportsBadRecordsAndKeepsEveryGoodOne) {
  vntest::TempDir dir;
  const std::string source =
      std::string(kAreas) + Road("长安街") +          // 2
      "{\"type\":\"feature\",\"layer\":\"road\"\n" +  // 3 broken
      "{\"type\":\"feature\",\"layer\":\"road\",\"admin\":110000,\"lon\":1,\"lat\":1}\n" +  // 4 no
                                                                                            // name
      "{\"type\":\"feature\",\"layer\":\"poi\",\"category\":\"P099\",\"name\":\"店\","
      "\"admin\":110000,\"lon\":116.5,\"lat\":40}\n" +  // 5 unknown category
      Road(std::string(300, 'x')) +                     // 6 overlong
      Road("建国路", ",\"attributes\":{\"ENM\":\"" + std::string(256, 'e') + "\"}") +  // 7 overlong
      Road("王府井", "").replace(0, 0, "") +                                           // 8
      Road("路", "").replace(Road("路").find("110000"), 6, "999999") +  // 9 unknown admin
      "{\"type\":\"area\",\"code\":110100,\"parent\":120000,\"level\":1,\"name\":\"x\","
      "\"bounds\":[116,39,117,41]}\n";  // 10 unknown parent
  // By default strict is off, so faulty records end up in the issues while the build itself still
  // succeeds.
  Indexer::BuildOptions options;
  Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(source, dir.File("out"), options);
  ASSERT_TRUE(s.ok) << s.error;
  std::vector<uint32_t> lines;
  for (const Indexer::SourceIssue& i : s.issues) lines.push_back(i.line);
  // Sorting makes the comparison independent of the order in which the issues were reported.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<uint32_t>{3, 4, 5, 6, 7, 9, 10}));
  // The line list above already proves that these issues exist, so the loop can pick out three of
  // them and look at their wording alone.
  for (const Indexer::SourceIssue& i : s.issues) {
    if (i.line == 5) {
      EXPECT_NE(i.message.find("unknown category code \"P099\""), std::string::npos);
    }
    if (i.line == 6) {
      EXPECT_NE(i.message.find("too long"), std::string::npos);
    }
    if (i.line == 9) {
      EXPECT_NE(i.message.find("admin code 999999"), std::string::npos);
    }
  }
  EXPECT_EQ(s.features, 2u);  // lines 2 and 8
  EXPECT_EQ(s.areas, 1u);
  EXPECT_TRUE(Indexer::CheckIndexDirectory(dir.File("out")).ok());
}

// Three builds go to the same directory: the first creates an index, the second fails on a broken
// line under strict, and the third is refused because of a file that belongs to no index.
TEST(IndexBuilder, AFailedBuildLeavesTheDirectoryAsItWas) {
  vntest::TempDir dir;
  Indexer::BuildOptions options;
  ASSERT_TRUE(Indexer::BuildIndexDirectoryFromText(std::string(kAreas) + Road("长安街"),
                                                   dir.File("out"), options)
                  .ok);
  // The bytes of this file stand for the state of the directory. The later builds use another road
  // name, so that a replacement would not be hidden by identical input.
  std::string before = ReadAll(dir.File("out/ZW_sfx.idx"));
  ASSERT_FALSE(before.empty());

  options.strict = true;
  Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(
      std::string(kAreas) + Road("建国路") + "{oops\n", dir.File("out"), options);
  EXPECT_FALSE(s.ok);
  // The broken line comes third, after the area and the road, and is the single issue expected.
  ASSERT_EQ(s.issues.size(), 1u);
  EXPECT_EQ(s.issues[0].line, 3u);
  EXPECT_EQ(ReadAll(dir.File("out/ZW_sfx.idx")), before);

  // A directory with other files is never replaced.
  ASSERT_TRUE(vntest::WriteFile(dir.File("out/notes.txt"), "mine"));
  // Strict is switched off again and the source is faultless, so the additional file is the one
  // reason left for a refusal.
  options.strict = false;
  s = Indexer::BuildIndexDirectoryFromText(std::string(kAreas) + Road("建国路"), dir.File("out"),
                                           options);
  EXPECT_FALSE(s.ok);
  // The message has to name the file that stands in the way, so that a user can find it.
  EXPECT_NE(s.error.find("notes.txt"), std::string::npos);
  EXPECT_EQ(ReadAll(dir.File("out/notes.txt")), "mine");
  EXPECT_EQ(ReadAll(dir.File("out/ZW_sfx.idx")), before);
}

// The first round creates the directory and the second finds a finished index there and has to
// replace it. The same options serve both rounds.
TEST(IndexBuilder, ReplacesAnIndexDirectoryAndWritesEveryFile) {
  vntest::TempDir dir;
  Indexer::BuildOptions options;
  std::vector<std::string> lines;
  // The callback holds lines by reference and the vector is declared outside the loop, so it
  // gathers the progress of both rounds.
  options.progress = [&](const std::string& l) { lines.push_back(l); };
  for (int round = 0; round < 2; ++round) {
    Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(vntest::BuilderFixtureText(),
                                                                   dir.File("out"), options);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.files.size(), Query::EveryIndexFileName().size());
  }
  for (const std::string& name : Query::EveryIndexFileName()) {
    EXPECT_FALSE(ReadAll(dir.File("out/" + name)).empty()) << name;
  }
  EXPECT_GT(lines.size(), Query::EveryIndexFileName().size());
}

// The character postings come with a Chinese-character generator that
// marks every position, as the default does. One that leaves positions
// unmarked gets none: the build goes on and says so, and the directory
// without them is whole and passes the check, as with them.
TEST(IndexBuilder, WritesTheCharacterPostingsWhenEveryPositionIsMarked) {
  for (bool everyPosition : {true, false}) {
    SCOPED_TRACE(everyPosition ? "default generator" : "word starts only");
    vntest::TempDir dir;
    Indexer::BuildOptions options;
    // The three texts are name, attributes and parameter. The replacement is a generator that
    // marks word starts, not each position, and it reads the attribute ENM.
    if (!everyPosition) options.config.hanzi = {"alpha-latin-digit-skip-space", "ENM", ""};
    std::vector<std::string> lines;
    options.progress = [&](const std::string& l) { lines.push_back(l); };
    const Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(
        vntest::BuilderFixtureText(), dir.File("out"), options);
    ASSERT_TRUE(s.ok) << s.error;
    bool listed = false, notWritten = false;
    // Whether the file was written is checked from three sides that must agree: the summary's file
    // list, the progress lines and the directory itself.
    for (const Indexer::BuiltFile& f : s.files) listed = listed || f.name == "ZW_chr.idx";
    for (const std::string& l : lines)
      notWritten = notWritten || l.rfind("ZW_chr.idx: not written", 0) == 0;
    EXPECT_EQ(everyPosition, listed);
    EXPECT_EQ(!everyPosition, notWritten);
    // A file that was not written must read as empty here, so one comparison covers both cases.
    EXPECT_EQ(everyPosition, !ReadAll(dir.File("out/ZW_chr.idx")).empty());
    // The term followers, the root's and the areas', are written with the
    // postings only.
    EXPECT_EQ(everyPosition, !ReadAll(dir.File("out/ZW_nxt.idx")).empty());
    EXPECT_EQ(everyPosition, !ReadAll(dir.File("out/ZW_anx.idx")).empty());
    // Without the postings three files are missing: ZW_chr.idx, ZW_nxt.idx and ZW_anx.idx.
    EXPECT_EQ(s.files.size(), Query::EveryIndexFileName().size() - (everyPosition ? 0 : 3));
    const VnBase::Status r = Indexer::CheckIndexDirectory(dir.File("out"), nullptr, true);
    EXPECT_TRUE(r.ok()) << r.file() << ": " << r.message();
  }
}

// The page minima: a default build writes one beside each of the nine
// suffix indexes, each with its progress line; "pageMinima": false in the
// configuration file leaves all nine out and the directory still passes
// the check.
TEST(IndexBuilder, WritesThePageMinimaUnlessConfiguredOff) {
  std::vector<std::string> minima;
  // The suffix has 8 characters, and the length is tested first because size() - 8 is unsigned and
  // would wrap for a shorter name. ZW_sfx.idx, with 10 characters, is compared from offset 2 and
  // fails.
  for (const std::string& f : Query::OptionalIndexFileNames())
    if (f.size() > 8 && f.compare(f.size() - 8, 8, "_min.idx") == 0) minima.push_back(f);
  // The exact count guards the rest of the test: with an empty list the loop over the files would
  // check nothing and still pass.
  ASSERT_EQ(9u, minima.size());
  for (bool written : {true, false}) {
    SCOPED_TRACE(written ? "default" : "\"pageMinima\": false");
    vntest::TempDir dir;
    Indexer::BuildOptions options;
    // The false case goes through a configuration file rather than the field, so the parsing of
    // the key is tested along with its effect. The true case relies on the default.
    if (!written) {
      ASSERT_TRUE(vntest::WriteFile(dir.File("c.json"), "{\"pageMinima\": false}"));
      const VnBase::Status loaded = Indexer::LoadBuildConfig(dir.File("c.json"), options.config);
      ASSERT_TRUE(loaded.ok()) << loaded.ToString();
      EXPECT_FALSE(options.config.pageMinima);
    }
    std::vector<std::string> lines;
    options.progress = [&](const std::string& l) { lines.push_back(l); };
    const Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(
        vntest::BuilderFixtureText(), dir.File("out"), options);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.files.size(), Query::EveryIndexFileName().size() - (written ? 0 : minima.size()));
    for (const std::string& f : minima) {
      SCOPED_TRACE(f);
      EXPECT_EQ(written, std::filesystem::exists(dir.File("out/" + f)));
      // Existence, the summary's list and the progress output are compared with the same flag, so
      // a file that is written but not reported fails, and so does the reverse.
      bool listed = false, reported = false;
      for (const Indexer::BuiltFile& b : s.files) listed = listed || b.name == f;
      // rfind with start position 0 can match at the beginning only, which makes this a test for
      // the prefix, file name and colon.
      for (const std::string& l : lines) reported = reported || l.rfind(f + ": ", 0) == 0;
      EXPECT_EQ(written, listed);
      EXPECT_EQ(written, reported);
    }
    const VnBase::Status r = Indexer::CheckIndexDirectory(dir.File("out"), nullptr, true);
    EXPECT_TRUE(r.ok()) << r.ToString();
  }
  Indexer::BuildConfig config;
  vntest::TempDir dir;
  // The number 0 is not accepted in place of false. The expected text also fixes the form of the
  // error: the path of the configuration file, a colon, then the reason.
  ASSERT_TRUE(vntest::WriteFile(dir.File("c.json"), "{\"pageMinima\": 0}"));
  EXPECT_EQ(dir.File("c.json") + ": \"pageMinima\" must be true or false",
            Indexer::LoadBuildConfig(dir.File("c.json"), config).ToString());
}

// The area term followers: "hanziAreaNextThreshold": 0 in the
// configuration file leaves ZW_anx.idx out, the root's ZW_nxt.idx stays
// and the directory still passes the check; a threshold that is no
// number is refused.
TEST(IndexBuilder, WritesTheAreaTermFollowersUnlessConfiguredOff) {
  vntest::TempDir dir;
  Indexer::BuildOptions options;
  ASSERT_TRUE(vntest::WriteFile(dir.File("c.json"), "{\"hanziAreaNextThreshold\": 0}"));
  const VnBase::Status loaded = Indexer::LoadBuildConfig(dir.File("c.json"), options.config);
  ASSERT_TRUE(loaded.ok()) << loaded.ToString();
  // Confirms that the zero came from the file before its effect on the build is judged.
  EXPECT_EQ(0u, options.config.hanziAreaNextThreshold);
  const Indexer::BuildSummary s =
      Indexer::BuildIndexDirectoryFromText(vntest::BuilderFixtureText(), dir.File("out"), options);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/ZW_anx.idx")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("out/ZW_nxt.idx")));
  // Just one file fewer than the full list, so switching off the area followers must not take
  // anything else with it.
  EXPECT_EQ(s.files.size(), Query::EveryIndexFileName().size() - 1);
  const VnBase::Status r = Indexer::CheckIndexDirectory(dir.File("out"), nullptr, true);
  EXPECT_TRUE(r.ok()) << r.ToString();
  Indexer::BuildConfig config;
  // The value is a string of digits, which must be refused rather than converted.
  ASSERT_TRUE(vntest::WriteFile(dir.File("d.json"), "{\"hanziAreaNextThreshold\": \"8\"}"));
  EXPECT_FALSE(Indexer::LoadBuildConfig(dir.File("d.json"), config).ok());
}

// A source that plans no feature builds nothing: the build fails, saying
// so, and the directory around OUTDIR (OUTDIR with it, or its absence) is
// as it was; with allowEmpty the index of no feature is built and whole.
TEST(IndexBuilder, ASourceOfNoFeatureReplacesNothing) {
  // Each source leads to a plan without features in a different way: nothing to read, a record
  // that is dropped as faulty, and a valid area that has no feature with it.
  const struct {
    const char* what;
    std::string source;
  } sources[] = {
      {"an empty file", ""},
      {"one faulty line", "{\"type\":\"feature\",\"layer\":\"road\"\n"},
      {"areas only", kAreas},
  };
  // Each source is tried with an index already in place and with no output directory, six
  // combinations in all.
  for (const auto& c : sources) {
    SCOPED_TRACE(c.what);
    for (bool existing : {true, false}) {
      SCOPED_TRACE(existing ? "over an index" : "no OUTDIR");
      vntest::TempDir dir;
      const std::string out = dir.File("build/out");
      // The output lies one level down so that the snapshot of build also covers whatever appears
      // beside it. The source file is kept outside that level and does not enter the comparison.
      std::filesystem::create_directory(dir.File("build"));
      ASSERT_TRUE(vntest::WriteFile(dir.File("source.jsonl"), c.source));
      Indexer::BuildOptions options;
      // The index put here holds one road, so there is real content that the failing build could
      // damage.
      if (existing) {
        ASSERT_TRUE(
            Indexer::BuildIndexDirectoryFromText(std::string(kAreas) + Road("长安街"), out, options)
                .ok);
      }
      const auto before = vntest::DirectorySnapshot(dir.File("build"));
      // Makes sure the starting state is the intended one. If the first build had left nothing,
      // comparing two empty snapshots would prove nothing.
      ASSERT_EQ(existing, !before.empty());
      const Indexer::BuildSummary s =
          Indexer::BuildIndexDirectoryFromFile(dir.File("source.jsonl"), out, options);
      // Strict is off, so even for the faulty line it is the lack of features that fails the
      // build, not the issue.
      EXPECT_FALSE(s.ok);
      EXPECT_EQ(
          "the source holds no feature: nothing was built (--allow-empty builds an empty index)",
          s.error);
      EXPECT_EQ(0u, s.features);
      EXPECT_TRUE(before == vntest::DirectorySnapshot(dir.File("build")));

      // The same call is repeated with one option changed. Where an index existed, it is now
      // replaced by the empty one; otherwise the directory is created.
      options.allowEmpty = true;
      const Indexer::BuildSummary empty =
          Indexer::BuildIndexDirectoryFromFile(dir.File("source.jsonl"), out, options);
      ASSERT_TRUE(empty.ok) << empty.error;
      EXPECT_EQ(0u, empty.features);
      // An index without features still has the full set of files; none is skipped for want of
      // content.
      EXPECT_EQ(empty.files.size(), Query::EveryIndexFileName().size());
      for (const std::string& name : Query::EveryIndexFileName())
        EXPECT_TRUE(std::filesystem::exists(out + "/" + name)) << name;
      const VnBase::Status checked = Indexer::CheckIndexDirectory(out);
      EXPECT_TRUE(checked.ok()) << checked.ToString();
    }
  }
}

// A stage's failure names the file it was writing, then the writer's or
// the stage's reason.
TEST(IndexBuilder, AFailedStageNamesItsFile) {
  vntest::TempDir dir;
  Indexer::BuildOptions options;
  options.jobs = 1;
  // The generator's name alone is changed. Its attributes and parameter keep their defaults, and
  // the expected message is put together from those fields, so a change of defaults does not break
  // the test.
  options.config.pinyin.name = "no-such-generator";
  Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(
      std::string(kAreas) + Road("长安街"), dir.File("out"), options);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(
      "PY_sfx.idx: generator \"no-such-generator\" is not registered or refuses the "
      "attributes \"" +
          options.config.pinyin.attributeNames + "\" or the parameter \"" +
          options.config.pinyin.parameter + "\"",
      s.error);
  // The failure comes from a stage that writes a file, yet the output directory must not appear,
  // not even partly filled.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
}

// padThreshold 0 writes every pad as before the deep block (its cell table
// right after the alphabet); the default writes the block, counted in the
// sections. Both directories pass the deep check.
TEST(IndexBuilder, PadThresholdZeroWritesNoDeepBlock) {
  vntest::TempDir dir;
  // The second value is read from the default configuration, so the test follows a change of the
  // default.
  for (uint32_t threshold : {0u, Indexer::BuildConfig().padThreshold}) {
    SCOPED_TRACE("padThreshold " + std::to_string(threshold));
    Indexer::BuildOptions options;
    options.config.padThreshold = threshold;
    // Each threshold gets its own directory, t0 for the first, so neither build replaces the
    // other.
    const std::string out = dir.File("t" + std::to_string(threshold));
    ASSERT_TRUE(
        Indexer::BuildIndexDirectoryFromText(vntest::BuilderFixtureText(), out, options).ok);
    for (const char* pad : {"PY.pad", "ENG.pad", "TL.pad", "Ada_PY.pad"}) {
      const std::string b = ReadAll(out + "/" + pad);
      // The fields read next lie at offsets 8 and 12, four bytes each, so the file needs at least
      // 16 bytes before they may be touched.
      ASSERT_GE(b.size(), 16u) << pad;
      // The alphabet follows a header of 16 bytes and takes two bytes per character, with the
      // count at offset 8. For 10 characters it ends at 16 + 20 = 36.
      const uint32_t alphabetEnd = 16 + 2 * vntest::U32At(b, 8);
      // Offset 12 holds the position where the cell table starts, which reveals whether anything
      // lies between it and the alphabet.
      const uint32_t cells = vntest::U32At(b, 12);
      if (threshold == 0) {
        EXPECT_EQ(alphabetEnd, cells) << pad;
      } else {
        // The block takes 16 bytes: a four-byte mark and three 32-bit values, the second of them
        // the threshold. With an alphabet that ends at 36 the cells start at 52. The assertion
        // stops the test here if no such gap exists, before the fields are read.
        ASSERT_EQ(alphabetEnd + 16, cells) << pad;
        EXPECT_EQ(b.substr(alphabetEnd, 4), "DEEP") << pad;
        EXPECT_EQ(3u, vntest::U32At(b, alphabetEnd + 4)) << pad;
        EXPECT_EQ(threshold, vntest::U32At(b, alphabetEnd + 8)) << pad;
        EXPECT_EQ(1u, vntest::U32At(b, alphabetEnd + 12)) << pad;
      }
    }
    const VnBase::Status checked = Indexer::CheckIndexDirectory(out, nullptr, true);
    EXPECT_TRUE(checked.ok()) << checked.ToString();
  }
}

// A build whose feature records went to a scratch file while the source
// was read (the least budget sends them there) and that then fails leaves
// no temporary directory behind, and no index directory it did not find.
TEST(IndexBuilder, AFailedBuildWithRecordsOnDiskLeavesNothing) {
  // The two cases fail for different reasons, a directory that must not be replaced and a
  // generator that cannot be found, so the cleanup is tested on more than one way out of the
  // build.
  struct Case {
    const char* what;
    bool foreignFile;             // OUTDIR holds a file of no index set
    const char* pinyinGenerator;  // empty: the default
  };
  const Case cases[] = {
      {"a directory that may not be replaced", true, ""},
      {"a failing stage", false, "no-such-generator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vntest::TempDir dir;
    if (c.foreignFile) {
      std::filesystem::create_directory(dir.File("out"));
      ASSERT_TRUE(vntest::WriteFile(dir.File("out/notes.txt"), "mine"));
    }
    Indexer::BuildOptions options;
    options.memoryBudget = Indexer::kMinMemoryBudget;
    // The first character is read without a null check, so a case without its own generator must
    // give an empty string, not null.
    if (*c.pinyinGenerator != '\0') options.config.pinyin.name = c.pinyinGenerator;
    const Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(
        std::string(kAreas) + Road("长安街"), dir.File("out"), options);
    EXPECT_FALSE(s.ok);
    // The temporary directory starts out empty, so anything listed here was made by this test or
    // left by the build.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      left.push_back(e.path().filename().string());
    }
    // The complete list is compared, so a leftover scratch directory of whatever name fails the
    // test. In the first case out was there before and has to stay; in the second it must not
    // exist.
    EXPECT_EQ(left, c.foreignFile ? std::vector<std::string>{"out"} : std::vector<std::string>{});
    if (c.foreignFile) {
      EXPECT_EQ(ReadAll(dir.File("out/notes.txt")), "mine");
    }
  }
}

TEST(IndexBuilder, RefusesABadConfiguration) {
  vntest::TempDir dir;
  Indexer::BuildOptions options;
  // This source has no feature and would fail for that alone. Finding the category in the message
  // shows that the configuration is judged first.
  options.config.categoryRules["P4"] = 33;  // the road category
  Indexer::BuildSummary s =
      Indexer::BuildIndexDirectoryFromText(std::string(kAreas), dir.File("out"), options);
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.error.find("category 33"), std::string::npos) << s.error;

  // A valid key stands beside the unknown one, and the file is refused all the same. The message
  // names the offending key.
  ASSERT_TRUE(vntest::WriteFile(dir.File("c.json"), "{\"padDepth\": 2, \"colour\": 1}"));
  Indexer::BuildConfig config;
  const VnBase::Status refused = Indexer::LoadBuildConfig(dir.File("c.json"), config);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(dir.File("c.json") + ": unknown key \"colour\"", refused.ToString());
  // The same file is overwritten for each of the following loads, so each load must come before
  // the next write.
  ASSERT_TRUE(
      vntest::WriteFile(dir.File("c.json"),
                        "{\"padDepth\": 2, \"indexes\": {\"ENG_sfx.idx\": {\"generator\": "
                        "\"alpha-latin-digit-skip-space\"}}, \"categories\": {\"P12\": 7}}"));
  VnBase::Status loaded = Indexer::LoadBuildConfig(dir.File("c.json"), config);
  ASSERT_TRUE(loaded.ok()) << loaded.ToString();
  EXPECT_EQ(config.padDepth, 2u);
  EXPECT_EQ(config.padThreshold, 256u);  // the default, kept
  EXPECT_EQ(config.english.name, "alpha-latin-digit-skip-space");
  // The file gives a generator but no attributes, and the default attributes stay. An entry under
  // indexes changes just the parts it names.
  EXPECT_EQ(config.english.attributeNames, "ENM");
  uint32_t category = 0;
  // Rules apply to codes that begin with them: P123 starts with P12 and gets 7. P201 does not
  // start with it and finds no category in this configuration.
  EXPECT_TRUE(Indexer::CategoryOfCode(config, "P123", category));
  EXPECT_EQ(category, 7u);
  EXPECT_FALSE(Indexer::CategoryOfCode(config, "P201", category));

  // padThreshold: 0 (none) to 2^32 - 1.
  const struct {
    // The cases sit on both edges of the range: 0 and 4294967295 are accepted, -1 and 4294967296
    // are one step outside. A string is refused even if its digits are in range.
    const char* json;
    bool ok;
  } kThresholds[] = {{"{\"padThreshold\": 0}", true},
                     {"{\"padThreshold\": 4294967295}", true},
                     {"{\"padThreshold\": -1}", false},
                     {"{\"padThreshold\": 4294967296}", false},
                     {"{\"padThreshold\": \"256\"}", false}};
  for (const auto& t : kThresholds) {
    ASSERT_TRUE(vntest::WriteFile(dir.File("c.json"), t.json));
    // A fresh configuration for each case keeps one threshold from carrying over into the next.
    Indexer::BuildConfig c;
    EXPECT_EQ(t.ok, Indexer::LoadBuildConfig(dir.File("c.json"), c).ok()) << t.json;
  }

  // The full-pinyin indexes are configured like the others.
  ASSERT_TRUE(vntest::WriteFile(
      dir.File("c.json"),
      "{\"indexes\": {\"FPY_sfx.idx\": {\"attributes\": \"fpnm\"}, \"Ada_FPY_sfx.idx\": "
      "{\"generator\": \"alpha-latin-digit-prefix\"}}}"));
  loaded = Indexer::LoadBuildConfig(dir.File("c.json"), config);
  ASSERT_TRUE(loaded.ok()) << loaded.ToString();
  // The two entries are mirror images: the first sets the attributes and keeps the default
  // generator, the second sets the generator and keeps the default attributes.
  EXPECT_EQ(config.fullPinyin.name, "CHN-pinyin-full-vordex");
  EXPECT_EQ(config.fullPinyin.attributeNames, "fpnm");
  EXPECT_EQ(config.areaFullPinyin.name, "alpha-latin-digit-prefix");
  EXPECT_EQ(config.areaFullPinyin.attributeNames, "pnm");
}

// The areas' Chinese-character and English indexes take the generators of
// the names' indexes of their input methods unless the configuration
// names them: a Chinese-character generator in its one-name form (areas
// have no short names), the English one as it is. The index headers
// record what the build took.
TEST(IndexBuilder, TheAreaIndexesTakeTheNamesGeneratorsUnlessConfigured) {
  // In the one-name form the part -with-short-name and the attribute SNM disappear and the rest
  // stays: CHN-hanzi-vordex-with-short-name-v2 with Pxxx|SNM becomes CHN-hanzi-vordex-v2 with
  // Pxxx. The last two rows show that an area index's own entry wins over the one derived from the
  // names' index.
  const struct {
    // The text is pasted in as the value of "indexes", so it must be a complete JSON object; {}
    // leaves all defaults in place.
    const char* indexes;  // the configuration's "indexes"
    // The generators expected for the area indexes, each as name, attributes and parameter.
    Indexer::IndexGenerator hanzi, english;
  } cases[] = {
      {"{}", {"CHN-hanzi-vordex", "Pxxx", ""}, {"CHN-eng-vordex", "ENM", ""}},
      {R"({"ZW_sfx.idx": {"generator": "CHN-hanzi-fold-gb-vordex"}})",
       {"CHN-hanzi-fold-gb-vordex", "Pxxx", ""},
       {"CHN-eng-vordex", "ENM", ""}},
      {R"({"ZW_sfx.idx": {"generator": "CHN-hanzi-fold-vordex-with-short-name",
           "attributes": "Pxxx|SNM"}})",
       {"CHN-hanzi-fold-vordex", "Pxxx", ""},
       {"CHN-eng-vordex", "ENM", ""}},
      {R"({"ZW_sfx.idx": {"generator": "CHN-hanzi-vordex-with-short-name-v2",
           "attributes": "Pxxx|SNM"}})",
       {"CHN-hanzi-vordex-v2", "Pxxx", ""},
       {"CHN-eng-vordex", "ENM", ""}},
      {R"({"ZW_sfx.idx": {"generator": "CHN-hanzi-fold-gb-vordex"},
           "Ada_ZW_sfx.idx": {"generator": "CHN-hanzi-vordex-v2", "attributes": "Pxxx"},
           "ENG_sfx.idx": {"generator": "alpha-latin-digit-skip-space"}})",
       {"CHN-hanzi-vordex-v2", "Pxxx", ""},
       {"alpha-latin-digit-skip-space", "ENM", ""}},
      {R"({"ENG_sfx.idx": {"generator": "alpha-latin-digit-skip-space"},
           "Ada_ENG_sfx.idx": {"generator": "chn-ada-eng", "attributes": "ENM"}})",
       {"CHN-hanzi-vordex", "Pxxx", ""},
       {"chn-ada-eng", "ENM", ""}},
  };
  // Two generators are equal only if all three texts agree, so a right name with attributes left
  // over from the short-name form is still a mismatch.
  auto same = [](const Indexer::IndexGenerator& a, const Indexer::IndexGenerator& b) {
    return a.name == b.name && a.attributeNames == b.attributeNames && a.parameter == b.parameter;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.indexes);
    vntest::TempDir dir;
    ASSERT_TRUE(
        vntest::WriteFile(dir.File("c.json"), std::string("{\"indexes\": ") + c.indexes + "}"));
    // New options for each case, so an index not named in the row really has its default
    // generator.
    Indexer::BuildOptions options;
    const VnBase::Status loaded = Indexer::LoadBuildConfig(dir.File("c.json"), options.config);
    ASSERT_TRUE(loaded.ok()) << loaded.ToString();
    // The derived generators are checked on the configuration first and in the written files
    // below. A failure here points to the derivation, a failure only there to the build.
    EXPECT_TRUE(same(c.hanzi, Indexer::AreaHanziGenerator(options.config)))
        << Indexer::AreaHanziGenerator(options.config).name;
    EXPECT_TRUE(same(c.english, Indexer::AreaEnglishGenerator(options.config)))
        << Indexer::AreaEnglishGenerator(options.config).name;
    const Indexer::BuildSummary s = Indexer::BuildIndexDirectoryFromText(
        vntest::BuilderFixtureText(), dir.File("out"), options);
    ASSERT_TRUE(s.ok) << s.error;
    // Pairs each area index file with the generator expected in it, so both headers go through the
    // same checks.
    for (const auto& file :
         {std::make_pair(Query::IndexFile::kAreaHanziSuffixIndex, c.hanzi),
          std::make_pair(Query::IndexFile::kAreaEnglishSuffixIndex, c.english)}) {
      Query::Internal::SuffixIndexGeneratorTexts header{};
      // An assertion, since the header's texts mean nothing if the file could not be read.
      ASSERT_TRUE(Query::Internal::ReadSuffixIndexGeneratorTexts(
          dir.File(std::string("out/") + Query::FileName(file.first)).c_str(), header));
      EXPECT_EQ(file.second.name, header.generatorName);
      EXPECT_EQ(file.second.attributeNames, header.attributeNames);
    }
    // The check runs on each configured combination, so an index with an unusual generator must
    // also be consistent with the rest of its directory.
    const VnBase::Status checked = Indexer::CheckIndexDirectory(dir.File("out"), nullptr, true);
    EXPECT_TRUE(checked.ok()) << checked.ToString();
  }
}

}  // namespace
