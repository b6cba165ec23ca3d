/*
 * Checks the functions that turn an index directory into a record of six file paths. One table
 * gives each builder its expected file names; Expected joins them to a directory and Entries
 * flattens the built record in the same order, so the two lists compare directly. Wherever a whole
 * record is compared it starts as junk, so an entry left unwritten shows. The remaining tests
 * cover directories that are too long, null, unterminated or stored in the record being filled.
 */
#include "indexset/index_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Query::IndexPaths;

using Builder = IndexPaths& (*)(const char*, IndexPaths&, size_t);

// The order here must stay that of BuilderCase::files, since the lists are compared position by
// position.
std::vector<std::string> Entries(const IndexPaths& p) {
  return {p.mapFile, p.featureIndexFile, p.areaDataFile, p.suffixIndexFile, p.rankFile, p.padFile};
}

// A record full of junk, so that an entry a builder forgets shows up.
IndexPaths Dirty() {
  // Filling by bytes is valid only while IndexPaths stays a plain record of character arrays.
  IndexPaths p;
  std::memset(&p, 'x', sizeof p);
  return p;
}

struct BuilderCase {
  const char* name;
  Builder build;
  // File name per entry; null: the entry must be empty; "": the directory
  // and its separator only.
  const char* files[6];
};

// Positions count: the test with the directory inside the record takes Telephone as kCases[4], so
// a row added above it must change that index.
const BuilderCase kCases[] = {
    {"Index", Query::BuildIndexPaths, {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "", "", ""}},
    {"Hanzi",
     Query::BuildHanziPaths,
     {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "ZW_sfx.idx", "name.rnk", nullptr}},
    {"Pinyin",
     Query::BuildPinyinPaths,
     {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "PY_sfx.idx", "name.rnk", "PY.pad"}},
    {"English",
     Query::BuildEnglishPaths,
     {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "ENG_sfx.idx", "enm.rnk", "ENG.pad"}},
    {"Telephone",
     Query::BuildTelephonePaths,
     {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "TL_sfx.idx", nullptr, "TL.pad"}},
    {"Crossroad",
     Query::BuildCrossroadPaths,
     {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "ZW_sfx.idx", "xrd.rnk", nullptr}},
    {"EnglishCrossroad",
     Query::BuildEnglishCrossroadPaths,
     {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "ENG_sfx.idx", "exrd.rnk", nullptr}},
    {"AreaPoi",
     Query::BuildAreaPoiPaths,
     {"Ada_POI.qdx", "Ada_POI.fid", "query.ada", "Ada_PY_sfx.idx", nullptr, "Ada_PY.pad"}},
    {"FullPinyin",
     Query::BuildFullPinyinPaths,
     {"Poi_Ac.qdx", "Poi_Ac.fid", "query.ada", "FPY_sfx.idx", "name.rnk", "FPY.pad"}},
    {"AreaFullPinyin",
     Query::BuildAreaFullPinyinPaths,
     {"Ada_POI.qdx", "Ada_POI.fid", "query.ada", "Ada_FPY_sfx.idx", nullptr, "Ada_FPY.pad"}},
    {"AreaHanzi",
     Query::BuildAreaHanziPaths,
     {"Ada_POI.qdx", "Ada_POI.fid", "query.ada", "Ada_ZW_sfx.idx", nullptr, nullptr}},
    {"AreaEnglish",
     Query::BuildAreaEnglishPaths,
     {"Ada_POI.qdx", "Ada_POI.fid", "query.ada", "Ada_ENG_sfx.idx", nullptr, "Ada_ENG.pad"}},
};

// The separator is added unconditionally: "rel" and "query.ada" give "rel/query.ada", an empty
// directory gives "/query.ada", and the name "" gives "rel/". Only a null name gives an empty
// entry.
std::vector<std::string> Expected(const BuilderCase& c, const std::string& dir) {
  std::vector<std::string> out;
  for (const char* f : c.files) out.push_back(f ? dir + "/" + f : "");
  return out;
}

// The longest name decides whether a directory fits, because one entry that is too long empties
// the whole set.
size_t LongestName(const BuilderCase& c) {
  size_t n = 0;
  for (const char* f : c.files) {
    if (f && std::strlen(f) > n) n = std::strlen(f);
  }
  return n;
}

TEST(IndexPathsTest, EveryBuilderFillsItsSet) {
  for (const std::string dir : {"/data/idx", "/data/idx/", "", "rel"}) {
    for (const BuilderCase& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + " dir=" + dir);
      IndexPaths p = Dirty();
      IndexPaths& r = c.build(dir.c_str(), p, Query::kDirectoryFieldSize);
      // The builder answers the caller's own record, not a copy.
      EXPECT_EQ(&r, &p);
      EXPECT_EQ(Entries(p), Expected(c, dir));
    }
  }
}

TEST(IndexPathsTest, TrailingSeparatorIsDoubled) {
  IndexPaths p;
  Query::BuildHanziPaths("/data/idx/", p);
  EXPECT_STREQ(p.suffixIndexFile, "/data/idx//ZW_sfx.idx");
}

TEST(IndexPathsTest, DirectoryTooLongEmptiesEveryEntry) {
  for (const BuilderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Directory, separator and the set's longest name fill 256 characters.
    const size_t fit = 256 - 1 - LongestName(c);
    const std::string ok(fit, 'd');
    const std::string over(fit + 1, 'd');
    IndexPaths p = Dirty();
    // The size 300 lets the directory be read whole; at the default field size, 200, both lengths
    // would be cut to the same text.
    c.build(ok.c_str(), p, 300);
    EXPECT_EQ(Entries(p), Expected(c, ok));

    p = Dirty();
    c.build(over.c_str(), p, 300);
    // For Hanzi, 246 characters with "/query.ada" would still make 256, yet that entry is emptied
    // too: the set is filled whole or not at all.
    EXPECT_EQ(Entries(p), std::vector<std::string>(6, ""));
  }
  // Longer than any entry, without a terminator inside the field.
  std::string huge(400, 'd');
  IndexPaths p = Dirty();
  // The size passed leaves out the string's terminator, so the builder meets 400 characters and no
  // end.
  Query::BuildPinyinPaths(huge.c_str(), p, huge.size());
  EXPECT_EQ(Entries(p), std::vector<std::string>(6, ""));
}

TEST(IndexPathsTest, NullDirectoryEmptiesEveryEntry) {
  for (const BuilderCase& c : kCases) {
    IndexPaths p = Dirty();
    c.build(nullptr, p, Query::kDirectoryFieldSize);
    EXPECT_EQ(Entries(p), std::vector<std::string>(6, "")) << c.name;
  }
}

TEST(IndexPathsTest, UnterminatedFieldIsReadToItsEnd) {
  // The settings' field filled to the brim, followed by other bytes.
  struct {
    char indexPath[200];
    char next[16];
  } settings;
  std::memset(settings.indexPath, 'a', sizeof settings.indexPath);
  // 15 characters and a terminator. A builder reading past the field would pick this text up and
  // stop there, and the paths below would not match.
  std::memcpy(settings.next, "NOT-A-PATH-TEXT", 16);
  IndexPaths p;
  Query::BuildAreaPoiPaths(settings.indexPath, p);
  EXPECT_EQ(std::string(p.padFile), std::string(200, 'a') + "/Ada_PY.pad");
  EXPECT_EQ(std::string(p.areaDataFile), std::string(200, 'a') + "/query.ada");
}

TEST(IndexPathsTest, DirectoryInsideTheRecordItself) {
  IndexPaths p = Dirty();
  std::strcpy(p.rankFile, "/in/place");
  // The telephone set has no rank file, so the builder must empty the very entry its directory is
  // read from, and still give the other five the right directory.
  Query::BuildTelephonePaths(p.rankFile, p);
  EXPECT_EQ(Entries(p), Expected(kCases[4], "/in/place"));
}

}  // namespace
