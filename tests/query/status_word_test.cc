// The status word VNSearchGetStatus writes after a start or a step: 0 when
// the search's files opened, else the code of the first failure, on copies
// of the fixture index with a file removed or cut.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "indexset/index_set_manifest.h"
#include "tests/query/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Velnar;
using Query::FileName;
using Query::IndexFile;

// Runs searches on damaged copies of one fixture index and compares the status word with the code
// each case names. A table row goes through DamagedCopy, which makes the directory, then
// StartAndStep, which drives one new search handle and reads the word after the start and after a
// key. The later tests call the API directly, for position searches and for what clears the word.
// The suite shares one undamaged index, so damage belongs in a copy under a temporary directory
// that outlives the search using it.
enum class Damage { kNone, kRemove, kCut, kNoDirectory };

struct StatusCase {
  const char* name;
  VN_SearchStatusType type;
  // Decides which suffix index the search needs, so a row that damages one must name the matching
  // method: the rows pair 0 with hanzi, 1 with pinyin, 2 with English and 3 with full pinyin.
  int inputMethod;
  Damage damage;
  // Ignored for kNone and kNoDirectory.
  IndexFile file;
  short expected;
};

class StatusWord : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { index_ = new vntest::EngineIndex(); }
  static void TearDownTestSuite() { delete index_; }
  // Checked before each test, so a fixture index that failed to build is reported with its own
  // error and not as a wrong status word.
  void SetUp() override { ASSERT_TRUE(index_->summary.ok) << index_->summary.error; }

  // A copy of the fixture index in `tmp`/index with `file` damaged.
  static std::string DamagedCopy(const vntest::TempDir& tmp, Damage damage, IndexFile file) {
    const std::string dir = tmp.File("index");
    // Returns before the copy, so the path handed to the search is one that was never created;
    // `file` plays no part.
    if (damage == Damage::kNoDirectory) return tmp.File("absent");
    // Creates `dir` and copies the files directly in the fixture directory; without the recursive
    // option, subdirectories are not entered.
    fs::copy(index_->Directory(), dir);
    const std::string path = dir + "/" + FileName(file);
    // fs::remove returns false for an absent file and does not throw, so a row must name a file
    // the fixture really has, or the copy stays undamaged.
    if (damage == Damage::kRemove) fs::remove(path);
    // Keeps the first 8 bytes, so the file still opens but its header is incomplete. A file
    // shorter than 8 bytes would grow instead, and an absent one throws.
    if (damage == Damage::kCut) fs::resize_file(path, 8);  // inside every header
    return dir;
  }

  static vntest::EngineIndex* index_;
};

vntest::EngineIndex* StatusWord::index_ = nullptr;

// Starts `type` on `dir` (an area, and a road for crossroads) and
// answers the status word after the start and after a key.
std::vector<short> StartAndStep(const std::string& dir, VN_SearchStatusType type, int input) {
  // The area and road are set for every type, so one sequence serves the whole table.
  void* h = VNSearchCreate();
  VNSearchSetSetting(h, vntest::SettingsFor(dir, input, 20));
  AdaInfo area{};
  area.adminCode = 110101;
  // An area search lists the areas below a province or the country.
  VNSearchSetAdaInfo(h, type == VN_SEARCH_ADA ? VN_ADA_LEVEL0 : VN_ADA_LEVEL2, area);
  RoadInfo road{};
  road.roadName[0] = u'A';
  VNSearchSetRoadInfo(h, road);
  VNSearchSetType(h, type);
  std::vector<short> words;
  // -1 is put in before each read, so a call that leaves the word unwritten cannot pass as the
  // earlier answer.
  short status = -1;
  vntest::Start(h);
  VNSearchGetStatus(h, status);
  words.push_back(status);
  status = -1;
  // The key is sent even when the start failed: the step must report the same failure and not
  // clear it.
  vntest::Step(h, u"B");
  VNSearchGetStatus(h, status);
  words.push_back(status);
  VNSearchDestroy(h);
  return words;
}

TEST_F(StatusWord, EachFailureHasItsCode) {
  const IndexFile none = IndexFile::kPoiMapData;  // unused with Damage::kNone
  const StatusCase cases[] = {
      {"good road", VN_SEARCH_ROAD, 1, Damage::kNone, none, VN_STATUS_OK},
      {"good poi", VN_SEARCH_POI, 2, Damage::kNone, none, VN_STATUS_OK},
      {"good area", VN_SEARCH_ADA, 1, Damage::kNone, none, VN_STATUS_OK},
      {"good telephone", VN_SEARCH_TELEPHONE, 1, Damage::kNone, none, VN_STATUS_OK},
      {"good crossroad", VN_SEARCH_CROSSROAD, 0, Damage::kNone, none, VN_STATUS_OK},
      {"no directory", VN_SEARCH_ROAD, 1, Damage::kNoDirectory, none, VN_STATUS_NO_INDEX_DIRECTORY},
      {"no directory, area", VN_SEARCH_ADA, 1, Damage::kNoDirectory, none,
       VN_STATUS_NO_INDEX_DIRECTORY},
      {"road pinyin index", VN_SEARCH_ROAD, 1, Damage::kRemove, IndexFile::kPinyinSuffixIndex,
       VN_STATUS_FILE_MISSING},
      {"road hanzi index", VN_SEARCH_ROAD, 0, Damage::kRemove, IndexFile::kHanziSuffixIndex,
       VN_STATUS_FILE_MISSING},
      {"poi english index", VN_SEARCH_POI, 2, Damage::kRemove, IndexFile::kEnglishSuffixIndex,
       VN_STATUS_FILE_MISSING},
      {"poi full pinyin index", VN_SEARCH_POI, 3, Damage::kRemove,
       IndexFile::kFullPinyinSuffixIndex, VN_STATUS_FILE_MISSING},
      {"telephone index", VN_SEARCH_TELEPHONE, 1, Damage::kRemove, IndexFile::kTelephoneSuffixIndex,
       VN_STATUS_FILE_MISSING},
      {"crossroad index", VN_SEARCH_CROSSROAD, 0, Damage::kRemove, IndexFile::kHanziSuffixIndex,
       VN_STATUS_FILE_MISSING},
      {"area index", VN_SEARCH_ADA, 1, Damage::kRemove, IndexFile::kAreaPinyinSuffixIndex,
       VN_STATUS_FILE_MISSING},
      {"good area, Chinese characters", VN_SEARCH_ADA, 0, Damage::kNone, none, VN_STATUS_OK},
      {"good area, English", VN_SEARCH_ADA, 2, Damage::kNone, none, VN_STATUS_OK},
      {"area hanzi index", VN_SEARCH_ADA, 0, Damage::kRemove, IndexFile::kAreaHanziSuffixIndex,
       VN_STATUS_FILE_MISSING},
      {"area english index", VN_SEARCH_ADA, 2, Damage::kRemove, IndexFile::kAreaEnglishSuffixIndex,
       VN_STATUS_FILE_MISSING},
      {"cut area english pad", VN_SEARCH_ADA, 2, Damage::kCut, IndexFile::kAreaEnglishPad,
       VN_STATUS_FILE_DAMAGED},
      {"feature index", VN_SEARCH_ROAD, 1, Damage::kRemove, IndexFile::kPoiFeatureIndex,
       VN_STATUS_FILE_MISSING},
      {"cut suffix index", VN_SEARCH_ROAD, 1, Damage::kCut, IndexFile::kPinyinSuffixIndex,
       VN_STATUS_FILE_DAMAGED},
      {"cut pad", VN_SEARCH_ROAD, 1, Damage::kCut, IndexFile::kPinyinPad, VN_STATUS_FILE_DAMAGED},
      {"cut feature index", VN_SEARCH_ROAD, 1, Damage::kCut, IndexFile::kPoiFeatureIndex,
       VN_STATUS_FILE_DAMAGED},
      {"map data removed", VN_SEARCH_ROAD, 1, Damage::kRemove, IndexFile::kPoiMapData,
       VN_STATUS_MAP_UNREADABLE},
      {"map data cut", VN_SEARCH_ROAD, 1, Damage::kCut, IndexFile::kPoiMapData,
       VN_STATUS_MAP_UNREADABLE},
      {"area map data removed", VN_SEARCH_ADA, 1, Damage::kRemove, IndexFile::kAreaMapData,
       VN_STATUS_MAP_UNREADABLE},
      // Optional files: the search answers without them.
      {"no name texts", VN_SEARCH_ROAD, 1, Damage::kRemove, IndexFile::kPinyinNameTexts,
       VN_STATUS_OK},
      {"cut name texts", VN_SEARCH_ROAD, 1, Damage::kCut, IndexFile::kPinyinNameTexts,
       VN_STATUS_OK},
      {"no char postings", VN_SEARCH_ROAD, 0, Damage::kRemove, IndexFile::kHanziCharPostings,
       VN_STATUS_OK},
      {"no rank", VN_SEARCH_ROAD, 1, Damage::kRemove, IndexFile::kNameRank, VN_STATUS_OK},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each row, so damage never carries over. It is declared before the search
    // runs and outlives the handle StartAndStep destroys.
    vntest::TempDir tmp;
    const std::string dir = DamagedCopy(tmp, c.damage, c.file);
    // Both words must match: the "cut pad" row, for example, needs VN_STATUS_FILE_DAMAGED after
    // the start and again after the key.
    EXPECT_EQ(StartAndStep(dir, c.type, c.inputMethod),
              (std::vector<short>{c.expected, c.expected}));
  }
}

TEST_F(StatusWord, InvalidPositionOfPositionSearches) {
  void* h = VNSearchCreate();
  VNSearchSetSetting(h, vntest::SettingsFor(index_->Directory(), 1, 20));
  short status = -1;
  // Longitude 200 is beyond 180, while latitude 39.91 is in range, so the longitude alone makes
  // the position invalid.
  VNSearchSetPos(h, tagLonLat{200.0, 39.91});
  VNSearchSetType(h, VN_SEARCH_NEAREST);
  EXPECT_FALSE(VNSearchLonlatNearestInfo(h, '2', 1000, 5));
  VNSearchGetStatus(h, status);
  EXPECT_EQ(status, VN_STATUS_INVALID_POSITION);

  // The same bad position on the same handle, now through the ordinary start: nearest and nearby
  // searches have different entry points and both must report it.
  VNSearchSetType(h, VN_SEARCH_NEARBY);
  vntest::Start(h);
  VNSearchGetStatus(h, status);
  EXPECT_EQ(status, VN_STATUS_INVALID_POSITION);

  // A valid position starts the search and clears the word.
  VNSearchSetPos(h, tagLonLat{116.41, 39.91});
  VNSearchSetType(h, VN_SEARCH_NEAREST);
  EXPECT_TRUE(VNSearchLonlatNearestInfo(h, '2', 1000, 5));
  // Twenty records, to match the 20 given to SettingsFor.
  SearchResult r[20] = {};
  VNSearchGetResult(h, r);
  VNSearchGetStatus(h, status);
  EXPECT_EQ(status, VN_STATUS_OK);
  VNSearchDestroy(h);
}

TEST_F(StatusWord, PositionSearchesWithoutTheirMapData) {
  // The second row is the control: it loses a file too, so a search that failed for just any
  // missing file would show here.
  const std::pair<IndexFile, short> cases[] = {
      {IndexFile::kPoiMapData, VN_STATUS_MAP_UNREADABLE},
      {IndexFile::kNameRank, VN_STATUS_OK},  // a file the position searches do not read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FileName(c.first));
    vntest::TempDir tmp;
    void* h = VNSearchCreate();
    VNSearchSetSetting(h, vntest::SettingsFor(DamagedCopy(tmp, Damage::kRemove, c.first), 1, 20));
    VNSearchSetPos(h, tagLonLat{116.41, 39.91});
    VNSearchSetType(h, VN_SEARCH_NEAREST);
    // The result is not asserted, since the rows differ in outcome; the status word is what is
    // compared.
    VNSearchLonlatNearestInfo(h, '2', 1000, 5);
    SearchResult r[20] = {};
    VNSearchGetResult(h, r);
    short status = -1;
    VNSearchGetStatus(h, status);
    EXPECT_EQ(status, c.second);

    VNSearchSetType(h, VN_SEARCH_NEARBY);
    vntest::Start(h);
    VNSearchGetResult(h, r);
    // Put back to -1 so that the nearby search must write the word itself and cannot pass on the
    // nearest search's answer.
    status = -1;
    VNSearchGetStatus(h, status);
    EXPECT_EQ(status, c.second);
    VNSearchDestroy(h);
  }
}

TEST_F(StatusWord, ResetAndAGoodStartClearTheWord) {
  vntest::TempDir tmp;
  void* h = VNSearchCreate();
  VNSearchSetSetting(h, vntest::SettingsFor(tmp.File("absent"), 1, 20));
  VNSearchSetType(h, VN_SEARCH_ROAD);
  vntest::Start(h);
  short status = -1;
  VNSearchGetStatus(h, status);
  EXPECT_EQ(status, VN_STATUS_NO_INDEX_DIRECTORY);
  // The bad directory is still the one set, so the word is cleared by the reset itself and not by
  // a successful open.
  EXPECT_TRUE(VNSearchReset(h));
  VNSearchGetStatus(h, status);
  EXPECT_EQ(status, VN_STATUS_OK);

  VNSearchSetSetting(h, vntest::SettingsFor(tmp.File("absent"), 1, 20));
  // A reset leaves the instance without a type, so it is set again before the next start.
  VNSearchSetType(h, VN_SEARCH_ROAD);
  vntest::Start(h);
  // Only the directory changes between the two starts and no reset comes between them, so the
  // successful start alone must clear the failure.
  VNSearchSetSetting(h, vntest::SettingsFor(index_->Directory(), 1, 20));
  vntest::Start(h);
  VNSearchGetStatus(h, status);
  EXPECT_EQ(status, VN_STATUS_OK);
  VNSearchDestroy(h);
}

}  // namespace
