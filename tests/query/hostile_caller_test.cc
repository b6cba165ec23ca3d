// A careless or hostile caller through the exported functions: null and
// unterminated keywords, path fields and road names that fill their whole
// field, index directories that are files, searches started while another
// runs. Each answers with its failure value (or, where the caller's data is
// merely unusual, with the ordinary answer) and the instance stays usable.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/query/engine_fixture.h"
#include "tests/support/recording_query.h"

namespace {

using namespace Velnar;

// `units` 16-bit units ending exactly at an inaccessible page, so that a
// read past the last unit faults in every build (and ASan reports it).
class GuardedText {
 public:
  explicit GuardedText(const std::u16string& text) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t bytes = text.size() * sizeof(char16_t);
    span_ = (bytes + page_ - 1) / page_ * page_ + page_;
    void* p = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<char*>(p);
    mprotect(base_ + span_ - page_, page_, PROT_NONE);
    data_ = reinterpret_cast<char16_t*>(base_ + span_ - page_ - bytes);
    std::memcpy(data_, text.data(), bytes);
  }
  ~GuardedText() {
    if (base_ != nullptr) munmap(base_, span_);
  }
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;
  char16_t* data() const { return data_; }

 private:
  size_t page_ = 0, span_ = 0;
  char* base_ = nullptr;
  char16_t* data_ = nullptr;
};

vntest::KeyAnswer StepRaw(void* h, char16_t* keyword) {
  unsigned r = 0, n = 0;
  const char16_t* next = VNSearchStep(h, keyword, r, n);
  return vntest::Answer(next, r, n);
}

void ExpectSame(const vntest::KeyAnswer& want, const vntest::KeyAnswer& got) {
  EXPECT_EQ(want.isNull, got.isNull);
  EXPECT_EQ(want.next, got.next);
  EXPECT_EQ(want.resultCount, got.resultCount);
  EXPECT_EQ(want.nextCount, got.nextCount);
}

// `text` padded to exactly `field` bytes (no terminator) by repeating
// `filler` after `head`; the path still names the same file.
void FillField(char* field, size_t size, const std::string& head, const std::string& filler,
               const std::string& tail) {
  std::string s = head;
  while (s.size() + filler.size() + tail.size() <= size) s += filler;
  while (s.size() + tail.size() < size) s += '/';
  s += tail;
  ASSERT_EQ(size, s.size());
  std::memcpy(field, s.data(), size);
}

class HostileCaller : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { index_ = new vntest::EngineIndex(); }
  static void TearDownTestSuite() { delete index_; }
  void SetUp() override {
    ASSERT_TRUE(index_->summary.ok) << index_->summary.error;
    h = VNSearchCreate();
    ASSERT_NE(nullptr, h);
  }
  void TearDown() override { VNSearchDestroy(h); }

  void Configure(VN_SearchStatusType type, int inputMethod) {
    VNSearchSetSetting(h, vntest::SettingsFor(index_->Directory(), inputMethod, 20));
    VNSearchSetType(h, type);
  }

  static vntest::EngineIndex* index_;
  void* h = nullptr;
};

vntest::EngineIndex* HostileCaller::index_ = nullptr;

TEST_F(HostileCaller, NullKeywordRepeatsThePreviousOne) {
  Configure(VN_SEARCH_ROAD, 1);
  const vntest::KeyAnswer empty = vntest::Start(h);
  ASSERT_FALSE(empty.isNull);
  ExpectSame(empty, StepRaw(h, nullptr));
  const vntest::KeyAnswer caj = vntest::Step(h, u"CAJ");
  ASSERT_EQ(1u, caj.resultCount);
  ExpectSame(caj, StepRaw(h, nullptr));
  EXPECT_FALSE(VNSearchStartNormal(h, nullptr, tagLonLat{116.4, 39.9}));
  // Stepping before any start: no engine, null and zero counts.
  void* fresh = VNSearchCreate();
  unsigned r = 5, n = 5;
  EXPECT_EQ(nullptr, VNSearchStep(fresh, nullptr, r, n));
  EXPECT_EQ(0u, r);
  EXPECT_EQ(0u, n);
  VNSearchDestroy(fresh);
}

TEST_F(HostileCaller, UnterminatedKeywordIsRefusedWithoutOverreading) {
  struct Case {
    VN_SearchStatusType type;
    int inputMethod;
    std::u16string known;  // a keyword with matches
  };
  const std::vector<Case> cases = {
      {VN_SEARCH_ROAD, 1, u"CAJ"},      {VN_SEARCH_ROAD, 2, u"CH"}, {VN_SEARCH_POI, 1, u"Q"},
      {VN_SEARCH_TELEPHONE, 0, u"010"}, {VN_SEARCH_ADA, 1, u"B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " input " << c.inputMethod);
    Configure(c.type, c.inputMethod);
    VNSearchSetPOICategory(h, -1);
    vntest::Start(h);
    const vntest::KeyAnswer known = vntest::Step(h, c.known);
    ASSERT_GT(known.resultCount, 0u);
    // 129 units and no terminator: refused, the previous keyword again.
    GuardedText keys(std::u16string(129, u'C'));
    ASSERT_NE(nullptr, keys.data());
    ExpectSame(known, StepRaw(h, keys.data()));
    GuardedText digits(std::u16string(129, u'1'));
    ExpectSame(known, StepRaw(h, digits.data()));
  }
}

TEST_F(HostileCaller, UnterminatedKeywordOfANearbySearch) {
  vntest::DoneEventCounter events;
  Configure(VN_SEARCH_NEARBY, 0);
  VNSearchSetPos(h, tagLonLat{116.41, 39.91});
  VNSearchSetPOICategory(h, -1);
  unsigned r = 9, n = 9;
  EXPECT_EQ(nullptr, VNSearchStartAdvanced(h, r, n));
  ASSERT_TRUE(events.WaitFor(1, 10000));
  // An empty keyword runs the name passes; a refused one leaves the
  // keyword empty, so the same passes run again.
  std::u16string empty;
  empty.push_back(0);
  EXPECT_EQ(nullptr, VNSearchStep(h, &empty[0], r, n));
  ASSERT_TRUE(events.WaitFor(2, 10000));
  SearchResult before[20] = {};
  const short count = VNSearchGetResult(h, before);
  EXPECT_GT(count, 0);
  GuardedText keys(std::u16string(129, u'X'));
  EXPECT_EQ(nullptr, VNSearchStep(h, keys.data(), r, n));
  EXPECT_EQ(0u, r);
  ASSERT_TRUE(events.WaitFor(3, 10000));
  SearchResult after[20] = {};
  ASSERT_EQ(count, VNSearchGetResult(h, after));
  for (short i = 0; i < count; ++i) EXPECT_STREQ(before[i].name, after[i].name);
}

TEST_F(HostileCaller, PathFieldsFillingAllTwoHundredBytes) {
  const std::string dir = index_->Directory();
  ASSERT_LT(dir.size() + 12, sizeof(SEARCH_SETTING::indexPath));
  Configure(VN_SEARCH_ROAD, 1);
  vntest::Start(h);
  const vntest::KeyAnswer caj = vntest::Step(h, u"CAJ");

  // The same directory and map data file, spelt with 200 bytes and no
  // terminator: the same answer as with the plain spelling.
  SEARCH_SETTING s = vntest::SettingsFor(dir, 1, 20);
  FillField(s.indexPath, sizeof s.indexPath, dir, "/", "");
  FillField(s.mapPath, sizeof s.mapPath, dir + "/", "./", "Poi_Ac.qdx");
  std::memset(s.roamPath, 'r', sizeof s.roamPath);
  std::memset(s.configPath, 'c', sizeof s.configPath);
  VNSearchSetSetting(h, s);
  ASSERT_FALSE(vntest::Start(h).isNull);
  ExpectSame(caj, vntest::Step(h, u"CAJ"));
  SearchResult r[20] = {};
  EXPECT_EQ(1, VNSearchGetResult(h, r));
  EXPECT_NE('\0', r[0].name[0]) << "the record read through the map data";

  // Every field full of letters: nothing to open, nothing found.
  SEARCH_SETTING junk = s;
  for (char* f : {junk.mapPath, junk.roamPath, junk.configPath, junk.indexPath})
    std::memset(f, 'a', 200);
  for (VN_SearchStatusType type :
       {VN_SEARCH_ADA, VN_SEARCH_ROAD, VN_SEARCH_POI, VN_SEARCH_TELEPHONE}) {
    SCOPED_TRACE(type);
    VNSearchSetSetting(h, junk);
    VNSearchSetType(h, type);
    const vntest::KeyAnswer a = vntest::Start(h);
    EXPECT_EQ(0u, a.resultCount);
    EXPECT_EQ(0u, a.nextCount);
    EXPECT_EQ(0u, vntest::Step(h, u"C").resultCount);
    EXPECT_EQ(0, VNSearchGetResult(h, r));
  }
  SEARCH_SETTING back{};
  ASSERT_TRUE(VNSearchGetSetting(h, back));
  EXPECT_EQ(0, std::memcmp(&junk, &back, sizeof back)) << "stored as passed";
}

TEST_F(HostileCaller, RoadNameFillingAllItsUnits) {
  AdaInfo dongcheng{};
  dongcheng.adminCode = 110101;
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL2, dongcheng);
  Configure(VN_SEARCH_CROSSROAD, 0);
  const std::u16string real = vntest::Utf16("长安街");
  struct Case {
    const char* what;
    std::u16string name;  // 128 units, no terminator
  };
  const std::vector<Case> cases = {
      {"one character repeated", std::u16string(128, u'街')},
      {"a real road's name, then more", real + std::u16string(128 - real.size(), u'路')},
      {"every unit 0xFFFF", std::u16string(128, u'\xFFFF')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoadInfo road{};
    std::memcpy(road.roadName, c.name.data(), sizeof road.roadName);
    VNSearchSetRoadInfo(h, road);
    unsigned rc = 77, nc = 77;
    EXPECT_EQ(nullptr, VNSearchStartAdvanced(h, rc, nc));
    SearchResult r[20] = {};
    EXPECT_EQ(0, VNSearchGetResult(h, r)) << "no road of that name";
  }
  // The instance still finds the real road's crossing.
  RoadInfo road{};
  std::copy(real.begin(), real.end(), road.roadName);
  VNSearchSetRoadInfo(h, road);
  unsigned rc = 0, nc = 0;
  VNSearchStartAdvanced(h, rc, nc);
  SearchResult r[20] = {};
  EXPECT_EQ(1, VNSearchGetResult(h, r));
}

TEST_F(HostileCaller, IndexDirectoryThatIsAFile) {
  vntest::TempDir tmp;
  const std::string file = tmp.File("not_a_directory");
  { std::ofstream(file) << "just some bytes\n"; }
  SEARCH_SETTING s = vntest::SettingsFor(file, 1, 20);
  for (VN_SearchStatusType type :
       {VN_SEARCH_ADA, VN_SEARCH_ROAD, VN_SEARCH_POI, VN_SEARCH_TELEPHONE, VN_SEARCH_CROSSROAD}) {
    SCOPED_TRACE(type);
    VNSearchSetSetting(h, s);
    VNSearchSetType(h, type);
    AdaInfo area{};
    area.adminCode = 110101;
    VNSearchSetAdaInfo(h, VN_ADA_LEVEL2, area);
    const vntest::KeyAnswer a = vntest::Start(h);
    if (type != VN_SEARCH_CROSSROAD) {
      EXPECT_EQ(0u, a.resultCount);
      EXPECT_EQ(0u, a.nextCount);
      EXPECT_EQ(0u, vntest::Step(h, u"B").resultCount);
    }
    SearchResult r[20] = {};
    EXPECT_EQ(0, VNSearchGetResult(h, r));
    EXPECT_EQ(0, VNSearchGetSingleResult(h, r[0], 0));
  }
  // The map data named by a directory, and a position search over it.
  vntest::DoneEventCounter events;
  s = vntest::SettingsFor(tmp.path(), 0, 20);
  std::snprintf(s.mapPath, sizeof s.mapPath, "%s", tmp.path().c_str());
  VNSearchSetSetting(h, s);
  VNSearchSetPos(h, tagLonLat{116.41, 39.91});
  VNSearchSetType(h, VN_SEARCH_NEAREST);
  ASSERT_TRUE(VNSearchLonlatNearestInfo(h, '2', 1000, 5));
  ASSERT_TRUE(events.WaitFor(1, 10000));
  SearchResult r[20] = {};
  EXPECT_EQ(0, VNSearchGetResult(h, r));
}

TEST_F(HostileCaller, SearchStartedWhileAnotherRuns) {
  // The keypad answer without anything running beside it.
  Configure(VN_SEARCH_ROAD, 1);
  vntest::Start(h);
  const vntest::KeyAnswer caj = vntest::Step(h, u"CAJ");

  vntest::DoneEventCounter events;
  Configure(VN_SEARCH_NEAREST, 1);
  VNSearchSetPos(h, tagLonLat{116.41, 39.91});
  VNSearchSetPOICategory(h, -1);
  ASSERT_TRUE(VNSearchLonlatNearestInfo(h, '2', 50000, 20));
  ASSERT_TRUE(events.WaitFor(1, 10000));
  SearchResult alone[20] = {};
  const short nearest = VNSearchGetResult(h, alone);
  ASSERT_GT(nearest, 0);

  int started = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Configure(VN_SEARCH_NEAREST, 1);
    VNSearchSetPos(h, tagLonLat{116.41, 39.91});
    VNSearchSetPOICategory(h, -1);
    ASSERT_TRUE(VNSearchLonlatNearestInfo(h, '2', 50000, 20));
    ++started;
    // Not waiting for event 2050: a keypad start, a step, a reset and
    // another position search follow at once.
    VNSearchSetType(h, VN_SEARCH_ROAD);
    ASSERT_FALSE(vntest::Start(h).isNull);
    ExpectSame(caj, vntest::Step(h, u"CAJ"));
    VNSearchSetType(h, VN_SEARCH_NEAREST);
    ASSERT_TRUE(VNSearchLonlatNearestInfo(h, '2', 50000, 20));
    ++started;
    EXPECT_TRUE(VNSearchStop(h));
    EXPECT_TRUE(VNSearchReset(h));
  }
  // Reset has waited for the last worker. A worker that ran only after the
  // type had been changed to a keypad search does nothing and posts no
  // event; none posts two.
  const int posted = events.count() - 1;
  EXPECT_LE(posted, started);
  // A clean search afterwards: one event, the same objects.
  Configure(VN_SEARCH_NEAREST, 1);
  VNSearchSetPOICategory(h, -1);
  ASSERT_TRUE(VNSearchLonlatNearestInfo(h, '2', 50000, 20));
  ASSERT_TRUE(events.WaitFor(posted + 2, 10000));
  SearchResult again[20] = {};
  ASSERT_EQ(nearest, VNSearchGetResult(h, again));
  for (short i = 0; i < nearest; ++i) EXPECT_STREQ(alone[i].name, again[i].name);
  EXPECT_EQ(posted + 2, events.count());
}

// A position search started under a keypad type, the type then changed
// to a position type before the worker could read it, and the keypad
// engine's results and the settings touched at once: the worker must not
// run keypad code beside the caller (ThreadSanitizer reported two races
// here), and nothing runs or is posted.
TEST_F(HostileCaller, TypeChangedRightAfterAPositionSearchStarts) {
  vntest::DoneEventCounter events;
  Configure(VN_SEARCH_ROAD, 1);
  vntest::Start(h);
  const vntest::KeyAnswer caj = vntest::Step(h, u"CAJ");
  VNSearchSetPos(h, tagLonLat{116.41, 39.91});
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    Configure(VN_SEARCH_ROAD, 1);
    ASSERT_TRUE(VNSearchLonlatNearestInfo(h, '2', 50000, 20));
    VNSearchSetType(h, VN_SEARCH_NEARBY);
    SearchResult one{};
    VNSearchGetSingleResult(h, one, 0);
    VNSearchSetSetting(h, vntest::SettingsFor(index_->Directory(), 2, 10));
    SearchResult r[20] = {};
    VNSearchGetResult(h, r);
    VNSearchReset(h);  // waits for a worker, if any
  }
  EXPECT_EQ(0, events.count()) << "no position search was started";
  Configure(VN_SEARCH_ROAD, 1);
  vntest::Start(h);
  ExpectSame(caj, vntest::Step(h, u"CAJ"));
}

// The same with the type flipped between a keypad and a position type on
// another thread all the while, so that it changes between any two reads
// of the starts: the engine's type and the worker's search are one reading
// of it, so a worker never runs keypad code beside the caller
// (ThreadSanitizer reports the races otherwise).
TEST_F(HostileCaller, TypeFlippedOnAnotherThreadDuringPositionStarts) {
  Configure(VN_SEARCH_ROAD, 1);
  VNSearchSetPos(h, tagLonLat{116.41, 39.91});
  std::atomic<bool> flipping{true};
  std::thread flipper([&] {
    for (int i = 0; flipping.load(); ++i)
      VNSearchSetType(h, i % 2 == 0 ? VN_SEARCH_NEARBY : VN_SEARCH_ROAD);
  });
  for (int round = 0; round < 40; ++round) {
    VNSearchLonlatNearestInfo(h, '2', 50000, 20);
    SearchResult one{};
    VNSearchGetSingleResult(h, one, 0);
    VNSearchSetSetting(h, vntest::SettingsFor(index_->Directory(), 1, 20));
    SearchResult r[20] = {};
    VNSearchGetResult(h, r);
  }
  flipping = false;
  flipper.join();
  VNSearchReset(h);
  Configure(VN_SEARCH_ROAD, 1);
  vntest::Start(h);
  EXPECT_EQ(1u, vntest::Step(h, u"CAJ").resultCount);
}

// GetResult and GetSingleResult after a position search that never ran, or
// with none started, answer at once with nothing instead of waiting up to
// 60 s (3000 steps of 20 ms) for a completion that cannot come.
TEST_F(HostileCaller, DeliveryAfterAPositionSearchThatNeverRan) {
  enum How { kInvalidPosition, kTypeChangedAtOnce, kNearestWithoutPosition, kNearbyNeverStarted };
  for (How how :
       {kInvalidPosition, kTypeChangedAtOnce, kNearestWithoutPosition, kNearbyNeverStarted}) {
    SCOPED_TRACE(how);
    vntest::DoneEventCounter events;
    Configure(VN_SEARCH_NEAREST, 1);
    VNSearchSetPOICategory(h, -1);
    bool ran = false;
    switch (how) {
      case kInvalidPosition:
        VNSearchSetPos(h, tagLonLat{200.0, 0.0});
        EXPECT_FALSE(VNSearchLonlatNearestInfo(h, '2', 50000, 20));
        break;
      case kTypeChangedAtOnce:  // the nearest search still runs
        VNSearchSetPos(h, tagLonLat{116.41, 39.91});
        ASSERT_TRUE(VNSearchLonlatNearestInfo(h, '2', 50000, 20));
        VNSearchSetType(h, VN_SEARCH_ROAD);
        ran = true;
        break;
      case kNearestWithoutPosition: {  // an engine of type 6, then a step as type 9
        VNSearchSetType(h, VN_SEARCH_EMPTY);
        vntest::Start(h);
        VNSearchSetType(h, VN_SEARCH_NEAREST);
        unsigned rc = 0, nc = 0;
        VNSearchStep(h, nullptr, rc, nc);
        ASSERT_TRUE(events.WaitFor(1, 10000));
        break;
      }
      case kNearbyNeverStarted:  // the start fails before any worker
        VNSearchSetType(h, VN_SEARCH_NEARBY);
        VNSearchSetPos(h, tagLonLat{180.0, 90.0});
        vntest::Start(h);
        break;
    }
    const auto begin = std::chrono::steady_clock::now();
    SearchResult r[20] = {};
    const short count = VNSearchGetResult(h, r);
    SearchResult one{};
    const short single = VNSearchGetSingleResult(h, one, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    if (ran) {
      EXPECT_GT(count, 0);
      EXPECT_EQ(count, single);
      EXPECT_TRUE(events.WaitFor(1, 10000));
    } else {
      EXPECT_EQ(0, count);
      EXPECT_EQ(0, single);
    }
    VNSearchReset(h);
  }
}

TEST_F(HostileCaller, InstancesSearchingOnSeveralThreads) {
  Configure(VN_SEARCH_ROAD, 1);
  vntest::Start(h);
  const vntest::KeyAnswer caj = vntest::Step(h, u"CAJ");
  const std::string dir = index_->Directory();
  std::vector<std::thread> threads;
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t]() {
      void* s = VNSearchCreate();
      VNSearchSetSetting(s, vntest::SettingsFor(dir, 1, 20));
      VNSearchSetType(s, t % 2 == 0 ? VN_SEARCH_ROAD : VN_SEARCH_NEAREST);
      VNSearchSetPos(s, tagLonLat{116.41, 39.91});
      for (int i = 0; i < 3; ++i) {
        if (t % 2 == 0) {
          vntest::Start(s);
          vntest::KeyAnswer a = vntest::Step(s, u"CAJ");
          ok[t] += a.resultCount == caj.resultCount && a.next == caj.next;
        } else {
          ok[t] += VNSearchLonlatNearestInfo(s, '2', 50000, 20);
          SearchResult r[20] = {};
          VNSearchGetResult(s, r);  // waits for the worker's completion
        }
      }
      VNSearchDestroy(s);
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(std::vector<int>(4, 3), ok);
}

}  // namespace
