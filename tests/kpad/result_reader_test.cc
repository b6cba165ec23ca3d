// The road, crossroad, point-of-interest and area readers on map data
// written by the indexer's writers: for each reader a table of features,
// one with every attribute and one without each attribute that matters,
// and the record and answer each gives.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kpad/feature_fill.h"
#include "kpad/result_reader.h"
#include "tests/support/feature_map.h"

namespace {

using Query::AdaPoi;
using Query::Result;
using vntest::AttributeList;

// Both coordinates are exact binary fractions (a half and three quarters), which lets ExpectRecord
// compare lon and lat for equality without a tolerance.
constexpr double kLon = 116.5;
constexpr double kLat = 39.75;

// The code is a fixed array that may be filled to its last byte with no terminating zero, so
// strnlen limits the scan to the size of the array.
std::string Code(const char (&code)[Query::kCategoryCodeSize]) {
  return std::string(code, strnlen(code, Query::kCategoryCodeSize));
}

// The record a case expects; fields not listed are zero or empty.
struct Want {
  // The tables fill this struct by position, so a member moved or inserted here shifts the values
  // of the rows. A row may stop early: {"P898", 0, true, 0, "E Addr"} expects an empty name,
  // address and phone.
  const char* code = "";
  int32_t adminCode = 0;
  bool position = false;  // lon/lat of the feature, else 0
  // An upper-case letter as its character code, or 0 where the text it is taken from does not
  // begin with a Latin letter: "bei" gives 'B', "1bei" gives 0.
  int32_t initial = 0;
  const char* own = "";
  const char* name = "";
  const char* address = "";
  const char* phone = "";
};

struct Case {
  const char* name;
  AttributeList attributes;
  bool answer;
  Want want;
  bool hasPoint = true;
};

// Drops the attribute `code` from `list`.
AttributeList Without(AttributeList list, const std::string& code) {
  // erase returns the iterator after the removed element, so the loop steps forward only where
  // nothing was erased. The list came in by value, so shared tables such as kChinese keep their
  // entries.
  for (auto it = list.begin(); it != list.end();) {
    it = it->first == code ? list.erase(it) : it + 1;
  }
  return list;
}

// Sets (or adds) the attribute `code`.
AttributeList With(AttributeList list, const std::string& code, const std::string& value) {
  // A code already present keeps its place and only its first occurrence changes; a new one goes
  // to the end. The place matters for category codes, as the first one in the list is the one that
  // counts.
  for (auto& a : list) {
    if (a.first == code) {
      a.second = value;
      return list;
    }
  }
  list.push_back({code, value});
  return list;
}

// EXPECT rather than ASSERT, so that one run shows every field that differs. Where no position is
// wanted, lon and lat must be exactly 0.
void ExpectRecord(const Result& got, const Want& want) {
  EXPECT_EQ(Code(got.code), want.code);
  EXPECT_EQ(got.adminCode, want.adminCode);
  EXPECT_EQ(got.lon, want.position ? kLon : 0.0);
  EXPECT_EQ(got.lat, want.position ? kLat : 0.0);
  EXPECT_EQ(got.initial, want.initial);
  EXPECT_EQ(got.own, want.own);
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.address, want.address);
  EXPECT_EQ(got.phone, want.phone);
}

// Writes one feature per case (name id = case number), reads each with R.
template <typename R>
void RunCases(const std::vector<Case>& cases) {
  vntest::TempDir dir;
  std::vector<Indexer::MapDataFeature> features;
  for (const Case& c : cases) {
    features.push_back(vntest::MapFeature(c.attributes, kLon, kLat, c.hasPoint));
  }
  vntest::FeatureMapPaths paths;
  ASSERT_TRUE(vntest::WriteFeatureMap(dir, features, paths));
  vntest::LinkedFeatureReader linked;
  ASSERT_TRUE(linked.Open(paths));
  for (uint32_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Result record;
    EXPECT_EQ(R().Read(record, linked.data, i), cases[i].answer);
    // Compared after a refusal too: what a reader leaves in the record when it answers false is
    // part of what the tables fix.
    ExpectRecord(record, cases[i].want);
  }
  // A name id without a feature: false, nothing stored.
  Result record;
  EXPECT_FALSE(R().Read(record, linked.data, static_cast<uint32_t>(cases.size())));
  ExpectRecord(record, Want{});
}

// The value of the category code is the name ("Cafe"), while the initial comes from pnm: 'B' of
// "bei", not 'C'. The differing letters show which attribute was used.
const AttributeList kChinese = {{"P101", "Cafe"},   {"OWN", "Owner"}, {"ADD", "Addr"},
                                {"axid", "110105"}, {"pnm", "bei"},   {"TEL", "123"}};

// ChineseFeatureFill through the reader that keeps every other code.
TEST(ChineseFeatureFillTest, FieldsAndEachMissingAttribute) {
  const Want full{"P101", 110105, true, 'B', "Owner", "Cafe", "Addr", "123"};
  auto with = [&](int32_t adminCode, int32_t initial) {
    Want w = full;
    w.adminCode = adminCode;
    w.initial = initial;
    return w;
  };
  // The expected records show how far a fill gets. Without a category code nothing is stored;
  // without a point there is the code and the name but nothing more; without axid the answer is
  // false, yet every other field is filled. An axid that is present but has no digits is accepted
  // as 0, so its presence decides the answer, not its value.
  RunCases<Query::PoiRoadReader>({
      {"all attributes", kChinese, true, full},
      {"no category code (look-alikes only)",
       With(With(Without(kChinese, "P101"), "P10", "x"), "PA01", "y"),
       false,
       {}},
      {"first category code counts",
       AttributeList{{"OWN", "Owner"}, {"P102", "First"}, {"P103", "Second"}, {"axid", "1"}},
       true,
       {"P102", 1, true, 0, "Owner", "First", "", ""}},
      {"no point", kChinese, false, {"P101", 0, false, 0, "", "Cafe"}, false},
      {"no OWN: every other field",
       Without(kChinese, "OWN"),
       true,
       {"P101", 110105, true, 'B', "", "Cafe", "Addr", "123"}},
      {"no ADD",
       Without(kChinese, "ADD"),
       true,
       {"P101", 110105, true, 'B', "Owner", "Cafe", "", "123"}},
      {"no axid: refused, every other field",
       Without(kChinese, "axid"),
       false,
       {"P101", 0, true, 'B', "Owner", "Cafe", "Addr", "123"}},
      {"neither OWN nor axid",
       Without(Without(kChinese, "OWN"), "axid"),
       false,
       {"P101", 0, true, 'B', "", "Cafe", "Addr", "123"}},
      {"axid without digits", With(kChinese, "axid", "abc"), true, with(0, 'B')},
      {"axid blanks, sign, trailing text", With(kChinese, "axid", " \t-42x7"), true,
       with(-42, 'B')},
      {"axid too large saturates", With(kChinese, "axid", "99999999999"), true,
       with(INT32_MAX, 'B')},
      {"axid too small saturates", With(kChinese, "axid", "-99999999999"), true,
       with(INT32_MIN, 'B')},
      {"no pnm", Without(kChinese, "pnm"), true, with(110105, 0)},
      {"pnm begins with a digit", With(kChinese, "pnm", "1bei"), true, with(110105, 0)},
      {"pnm begins with a blank", With(kChinese, "pnm", " bei"), true, with(110105, 0)},
      {"pnm begins with a multibyte character", With(kChinese, "pnm", "\xe5\x8c\x97"), true,
       with(110105, 0)},
      {"pnm upper case", With(kChinese, "pnm", "Zhong"), true, with(110105, 'Z')},
      {"no TEL",
       Without(kChinese, "TEL"),
       true,
       {"P101", 110105, true, 'B', "Owner", "Cafe", "Addr", ""}},
  });
}

// ENM and pnm begin with different letters, so the initial tells which one gave the name. P101,
// ADD and axid carry values that must not turn up as name, address or area code.
const AttributeList kEnglish = {{"P101", "Kafei"},   {"ENM", "cafe"}, {"pnm", "kafei"},
                                {"ead", "1 Elm St"}, {"ADD", "Addr"}, {"axid", "110105"},
                                {"TEL", "123"}};

TEST(EnglishFeatureFillTest, FieldsAndEachMissingAttribute) {
  const Want full{"P101", 0, true, 'C', "1 Elm St", "cafe", "", "123"};
  // The name falls back from ENM to pnm and then to empty, and the initial follows it: 'C' of
  // "cafe", 'K' of "kafei", 0 with neither. A feature with no name at all is still accepted; the
  // refused rows lack a category code or a point.
  RunCases<Query::Eng_PoiRoadReader>({
      {"all attributes; no address or area code", kEnglish, true, full},
      {"no category code", Without(kEnglish, "P101"), false, {}},
      {"no ENM: pnm",
       Without(kEnglish, "ENM"),
       true,
       {"P101", 0, true, 'K', "1 Elm St", "kafei", "", "123"}},
      {"neither ENM nor pnm",
       Without(Without(kEnglish, "ENM"), "pnm"),
       true,
       {"P101", 0, true, 0, "1 Elm St", "", "", "123"}},
      {"name begins with a digit",
       With(kEnglish, "ENM", "3rd Cafe"),
       true,
       {"P101", 0, true, 0, "1 Elm St", "3rd Cafe", "", "123"}},
      {"no point", kEnglish, false, {"P101", 0, false, 0, "", "cafe"}, false},
      {"no ead", Without(kEnglish, "ead"), true, {"P101", 0, true, 'C', "", "cafe", "", "123"}},
      {"no TEL", Without(kEnglish, "TEL"), true, {"P101", 0, true, 'C', "1 Elm St", "cafe"}},
  });
}

TEST(RoadReaderTest, OnlyCrossingRoadsAreAcceptedAsP898) {
  const AttributeList road = With(Without(kChinese, "P101"), "P899", "Road");
  // The rename to P898 does not depend on the answer: a P899 road without axid is refused but
  // already carries P898. A caller must go by the answer, not by a filled record.
  RunCases<Query::RoadReader>({
      {"P899 becomes P898",
       road,
       true,
       {"P898", 110105, true, 'B', "Owner", "Road", "Addr", "123"}},
      {"another code is refused, record kept",
       kChinese,
       false,
       {"P101", 110105, true, 'B', "Owner", "Cafe", "Addr", "123"}},
      {"no OWN",
       Without(road, "OWN"),
       true,
       {"P898", 110105, true, 'B', "", "Road", "Addr", "123"}},
      {"no axid: refused, as P898",
       Without(road, "axid"),
       false,
       {"P898", 0, true, 'B', "Owner", "Road", "Addr", "123"}},
  });
  const AttributeList english = With(Without(kEnglish, "P101"), "P899", "Lu");
  RunCases<Query::Eng_RoadReader>({
      {"P899 becomes P898", english, true, {"P898", 0, true, 'C', "1 Elm St", "cafe", "", "123"}},
      {"another code is refused",
       kEnglish,
       false,
       {"P101", 0, true, 'C', "1 Elm St", "cafe", "", "123"}},
  });
}

TEST(PoiReaderTest, CrossingPoisRenamedOrCarryTheirCrossingRoad) {
  // Holds both ADD and xrd with different values, so the address in the record shows which one a
  // reader took.
  const AttributeList crossing =
      With(With(Without(kChinese, "P101"), "P899", "Crossing"), "xrd", "Road B");
  RunCases<Query::PoiRoadReader>({
      {"P899 becomes P898, ADD kept",
       crossing,
       true,
       {"P898", 110105, true, 'B', "Owner", "Crossing", "Addr", "123"}},
  });
  // For P899 the address comes from xrd alone; when that is missing the address is empty and does
  // not fall back to "Addr". For the other code in the table xrd is ignored and ADD stays.
  RunCases<Query::PoiCsrdReader>({
      {"P899 kept, xrd replaces ADD",
       crossing,
       true,
       {"P899", 110105, true, 'B', "Owner", "Crossing", "Road B", "123"}},
      {"P899 without xrd: empty address",
       Without(crossing, "xrd"),
       true,
       {"P899", 110105, true, 'B', "Owner", "Crossing", "", "123"}},
      {"other codes read as by PoiRoadReader",
       With(kChinese, "xrd", "Road B"),
       true,
       {"P101", 110105, true, 'B', "Owner", "Cafe", "Addr", "123"}},
      {"no axid answers false, xrd still read",
       Without(crossing, "axid"),
       false,
       {"P899", 0, true, 'B', "Owner", "Crossing", "Road B", "123"}},
      {"no OWN",
       Without(crossing, "OWN"),
       true,
       {"P899", 110105, true, 'B', "", "Crossing", "Road B", "123"}},
  });
  const AttributeList english =
      With(With(Without(kEnglish, "P101"), "P899", "Lu"), "exrd", "Elm St");
  RunCases<Query::Eng_PoiRoadReader>({
      {"P899 becomes P898", english, true, {"P898", 0, true, 'C', "1 Elm St", "cafe", "", "123"}},
  });
  // Only P899 with exrd gets an address. In the last row the feature has no point: the fill fails
  // and exrd is not taken over, though code and name remain.
  RunCases<Query::Eng_PoiCsrdReader>({
      {"P899 kept, exrd in address",
       english,
       true,
       {"P899", 0, true, 'C', "1 Elm St", "cafe", "Elm St", "123"}},
      {"P899 without exrd: empty address",
       Without(english, "exrd"),
       true,
       {"P899", 0, true, 'C', "1 Elm St", "cafe", "", "123"}},
      {"other codes: no address",
       With(kEnglish, "exrd", "Elm St"),
       true,
       {"P101", 0, true, 'C', "1 Elm St", "cafe", "", "123"}},
      {"failed fill", english, false, {"P899", 0, false, 0, "", "cafe"}, false},
  });
}

// One list for both languages: OWN, xrd and pxrd serve the Chinese reader, ead and exrd the
// English one. "Ignored", "Addr" and "123" must not show up in any record.
const AttributeList kCrossroad = {{"P101", "Ignored"}, {"OWN", "Owner"},   {"axid", "310000"},
                                  {"xrd", "Road B"},   {"pxrd", "rb"},     {"ADD", "Addr"},
                                  {"TEL", "123"},      {"exrd", "Elm St"}, {"ead", "E Addr"}};

TEST(CrossroadReaderTest, ChineseFieldsAndEachMissingAttribute) {
  const Want full{"P898", 310000, true, 'R', "Owner", "Road B"};
  // Unlike the feature fill, which keeps code and name, a crossroad without a point leaves the
  // record wholly empty, P898 included. A missing axid or xrd refuses as well, but with the
  // remaining fields filled. The row without pxrd expects initial 0 although "Road B" itself
  // begins with R.
  RunCases<Query::CsrdReader>({
      {"all attributes; code P898, no address or phone", kCrossroad, true, full},
      {"without a category code too", Without(kCrossroad, "P101"), true, full},
      {"no point", kCrossroad, false, {}, false},
      {"no OWN: every other field",
       Without(kCrossroad, "OWN"),
       true,
       {"P898", 310000, true, 'R', "", "Road B"}},
      {"no axid: refused, every other field",
       Without(kCrossroad, "axid"),
       false,
       {"P898", 0, true, 'R', "Owner", "Road B"}},
      {"no xrd: refused, initial of pxrd",
       Without(kCrossroad, "xrd"),
       false,
       {"P898", 310000, true, 'R', "Owner"}},
      {"no pxrd", Without(kCrossroad, "pxrd"), true, {"P898", 310000, true, 0, "Owner", "Road B"}},
  });
}

TEST(CrossroadReaderTest, EnglishFieldsAndEachMissingAttribute) {
  // The initial is taken from exrd itself, so "Elm St" gives 'E' and "5th Ave" gives 0. Without
  // ead the crossroad is still accepted, with an empty own.
  RunCases<Query::Eng_CsrdReader>({
      {"all attributes; own from ead, no area code",
       kCrossroad,
       true,
       {"P898", 0, true, 'E', "E Addr", "Elm St"}},
      {"no ead", Without(kCrossroad, "ead"), true, {"P898", 0, true, 'E', "", "Elm St"}},
      {"no exrd: refused", Without(kCrossroad, "exrd"), false, {"P898", 0, true, 0, "E Addr"}},
      {"exrd begins with a digit",
       With(kCrossroad, "exrd", "5th Ave"),
       true,
       {"P898", 0, true, 0, "E Addr", "5th Ave"}},
      {"no point", kCrossroad, false, {}, false},
  });
}

TEST(ReaderTest, EveryReaderFailsOnAnUnlinkedFeatureReader) {
  vntest::TempDir dir;
  vntest::FeatureMapPaths paths;
  ASSERT_TRUE(vntest::WriteFeatureMap(dir, {vntest::MapFeature(kCrossroad)}, paths));
  vntest::LinkedFeatureReader linked;
  ASSERT_TRUE(linked.Open(paths));
  Result warm;
  // This read succeeds while the map is linked, which shows that the refusals below come from the
  // cleared pointer and not from a missing feature.
  ASSERT_TRUE(Query::CsrdReader().Read(warm, linked.data, 0));  // caches the feature ID
  linked.data.mapFiles = nullptr;
  Result r;
  EXPECT_FALSE(Query::RoadReader().Read(r, linked.data, 0));
  EXPECT_FALSE(Query::Eng_RoadReader().Read(r, linked.data, 0));
  EXPECT_FALSE(Query::CsrdReader().Read(r, linked.data, 0));
  EXPECT_FALSE(Query::Eng_CsrdReader().Read(r, linked.data, 0));
  EXPECT_FALSE(Query::PoiRoadReader().Read(r, linked.data, 0));
  EXPECT_FALSE(Query::Eng_PoiRoadReader().Read(r, linked.data, 0));
  EXPECT_FALSE(Query::PoiCsrdReader().Read(r, linked.data, 0));
  EXPECT_FALSE(Query::Eng_PoiCsrdReader().Read(r, linked.data, 0));
  AdaPoi a;
  EXPECT_FALSE(Query::AdaPoiReader().Read(a, linked.data, 0));
  ExpectRecord(r, Want{});
  EXPECT_EQ(Code(a.code), "");
}

TEST(AdaPoiReaderTest, FieldsRenamingsAndEachMissingAttribute) {
  struct AreaCase {
    const char* name;
    AttributeList attributes;
    bool answer;
    const char* code;
    const char* native;
    bool position;
    int32_t adminCode;
    const char* englishName;
    bool hasPoint;
  };
  const AttributeList area = {{"P100", "Beijing Shi"}, {"axid", "110000"}, {"ENM", "Beijing"}};
  // The renaming compares the whole value, with case: "xianggang" becomes "HongKong" and "aomen"
  // becomes "Macao", while "Aomen" and "xianggang " with its trailing blank pass unchanged. The
  // refusals differ in how far they got: without axid the position and ENM are still there,
  // without a point only code and name, without a category code nothing.
  const AreaCase cases[] = {
      {"all attributes", area, true, "P100", "Beijing Shi", true, 110000, "Beijing", true},
      {"xianggang", With(area, "ENM", "xianggang"), true, "P100", "Beijing Shi", true, 110000,
       "HongKong", true},
      {"aomen", With(area, "ENM", "aomen"), true, "P100", "Beijing Shi", true, 110000, "Macao",
       true},
      {"Aomen stays", With(area, "ENM", "Aomen"), true, "P100", "Beijing Shi", true, 110000,
       "Aomen", true},
      {"xianggang with a blank stays", With(area, "ENM", "xianggang "), true, "P100", "Beijing Shi",
       true, 110000, "xianggang ", true},
      {"no ENM", Without(area, "ENM"), true, "P100", "Beijing Shi", true, 110000, "", true},
      {"no axid: refused, ENM read", Without(area, "axid"), false, "P100", "Beijing Shi", true, 0,
       "Beijing", true},
      {"no point", area, false, "P100", "Beijing Shi", false, 0, "", false},
      {"no category code", Without(area, "P100"), false, "", "", false, 0, "", true},
  };
  vntest::TempDir dir;
  std::vector<Indexer::MapDataFeature> features;
  for (const AreaCase& c : cases) {
    features.push_back(vntest::MapFeature(c.attributes, kLon, kLat, c.hasPoint));
  }
  vntest::FeatureMapPaths paths;
  ASSERT_TRUE(vntest::WriteFeatureMap(dir, features, paths));
  vntest::LinkedFeatureReader linked;
  ASSERT_TRUE(linked.Open(paths));
  for (uint32_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const AreaCase& c = cases[i];
    SCOPED_TRACE(c.name);
    AdaPoi record;
    EXPECT_EQ(Query::AdaPoiReader().Read(record, linked.data, i), c.answer);
    EXPECT_EQ(Code(record.code), c.code);
    EXPECT_EQ(record.name, c.native);
    EXPECT_EQ(record.lon, c.position ? kLon : 0.0);
    EXPECT_EQ(record.lat, c.position ? kLat : 0.0);
    EXPECT_EQ(record.adminCode, c.adminCode);
    EXPECT_EQ(record.englishName, c.englishName);
  }
}

TEST(DecimalValueTest, ReadsLikeAtoiWithoutOverflow) {
  // Leading white space is skipped, then one sign, which must stand directly before the digits: "-
  // 5" gives 0. Values outside 32 bits are clamped: 2147483648, one above the largest, gives
  // INT32_MAX. The row of leading zeros shows that the value decides and not the number of digits.
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"110105", 110105},
      {"  42", 42},
      {"\n\v\f\r7", 7},
      {"+5", 5},
      {"-5", -5},
      {"- 5", 0},
      {"12ab34", 12},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"000000000000000000123", 123},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Query::DecimalValue(c.text), c.value);
  }
}

}  // namespace
