// Starting, stepping and the background searches, driven against a
// recording fake engine.
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/recording_query.h"
#include "velnar/vnsearch.h"

namespace {

using namespace Velnar;
using vntest::DoneEventCounter;
using vntest::RecordingQuery;
using Calls = std::vector<std::string>;

// Drives the public search calls against RecordingQuery, a fake engine whose log of calls lets the
// tests compare order and arguments exactly. Each test gets a new handle with fixed settings;
// Start sets a type and starts it, after which Engine() is the engine created last. Keypad types
// are stepped on the caller's thread, while position searches run on a worker and post an event
// that DoneEventCounter collects. The failing calls and the background duration are static in
// RecordingQuery, so they apply to every instance at once.
class SearchFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    h = VNSearchCreate();
    ASSERT_NE(nullptr, h);
    SEARCH_SETTING s{};
    // Each path has its own text, so a path handed over in the wrong slot shows when a test
    // compares the engine's `paths`.
    std::strcpy(s.mapPath, "map.qdx");
    std::strcpy(s.roamPath, "roam");
    std::strcpy(s.configPath, "cfg");
    std::strcpy(s.indexPath, "/idx");
    s.inputMethod = 1;
    s.maxResults = 20;
    VNSearchSetSetting(h, s);
    // Filled in here but not given to the handle: until a test calls VNSearchSetAdaInfo, the
    // instance keeps its default area level.
    ada.adminCode = 4401;
  }
  void TearDown() override {
    VNSearchDestroy(h);
    // Counted after the destroy, because the handle owns its engine until then.
    EXPECT_EQ(0, RecordingQuery::alive.load()) << "an engine leaked";
  }

  // The engine created last by any instance. A test with two instances, or one that replaces its
  // engine, must keep the pointer it needs before the next start.
  RecordingQuery* Engine() { return RecordingQuery::last.load(); }

  // Starts a search of `type`; the engine's calls after its three settings.
  const char16_t* Start(VN_SearchStatusType type) {
    VNSearchSetType(h, type);
    // Marker values that tell three outcomes apart: zeros for a refused or failed start, the
    // engine's counts for a finished one, and 1234 and 5678 when the start left the caller's
    // counts alone.
    rc = 1234;
    nc = 5678;
    return VNSearchStartAdvanced(h, rc, nc);
  }

  // A member, so it is in place before SetUp creates the handle and goes away only after TearDown
  // has destroyed it.
  vntest::ScopedRecordingFactory factory;
  void* h = nullptr;
  AdaInfo ada{};
  unsigned rc = 0, nc = 0;
};

const Calls kSettings1 = {"SetType(1)", "SetInputMethod(1)", "SetMaxResults(20)"};

Calls Concat(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The 1 and 20 repeat the input method and result limit of SetUp; change them together.
// SettingsFor(4) gives SetType(4), SetInputMethod(1), SetMaxResults(20).
Calls SettingsFor(int type) {
  return {"SetType(" + std::to_string(type) + ")", "SetInputMethod(1)", "SetMaxResults(20)"};
}

struct SetUpCase {
  VN_SearchStatusType type;
  int adaLevel;  // -2: leave the instance's default
  Calls expected;
};

TEST_F(SearchFlow, EachTypeSetsUpInOrderAndSteps) {
  const Calls step = {"SetKey(null)"};
  // The three settings are expected twice, at set-up and again just before Step. The default level
  // and -1 lead to SetCountryID, levels from 0 up to SetAdaInfo, and a telephone search sends
  // neither, although its case sets level 1.
  std::vector<SetUpCase> cases = {
      {VN_SEARCH_ADA, -2,
       Concat({SettingsFor(0),
               {"SetCountryID(0)", "SetKey(null)", "PrepareAda", "SetKey(null)"},
               SettingsFor(0),
               {"Step"}})},
      {VN_SEARCH_ADA, 1,
       Concat({SettingsFor(0),
               {"SetAdaInfo(1,4401)", "SetKey(null)", "PrepareAda", "SetKey(null)"},
               SettingsFor(0),
               {"Step"}})},
      {VN_SEARCH_ROAD, 0,
       Concat({SettingsFor(1),
               {"SetAdaInfo(0,4401)", "SetKey(null)", "PrepareRoad", "SetKey(null)"},
               SettingsFor(1),
               {"Step"}})},
      {VN_SEARCH_ROAD, -1,
       Concat({SettingsFor(1),
               {"SetCountryID(0)", "SetKey(null)", "PrepareRoad", "SetKey(null)"},
               SettingsFor(1),
               {"Step"}})},
      {VN_SEARCH_POI, 2,
       Concat({SettingsFor(2),
               {"SetAdaInfo(2,4401)", "SetPOICategory(35)", "SetKey(null)", "PreparePOI",
                "SetKey(null)"},
               SettingsFor(2),
               {"Step"}})},
      {VN_SEARCH_TELEPHONE, 1,
       Concat({SettingsFor(4),
               {"SetKey(null)", "PrepareTelephone", "SetKey(null)"},
               SettingsFor(4),
               {"Step"}})},
  };
  for (const SetUpCase& c : cases) {
    SCOPED_TRACE(c.type);
    if (c.adaLevel != -2) VNSearchSetAdaInfo(h, static_cast<VN_AdaLevel>(c.adaLevel), ada);
    // Set for each case, yet only the point-of-interest log may contain it: the other types must
    // not pass a category on.
    VNSearchSetPOICategory(h, 35);
    const char16_t* next = Start(c.type);
    ASSERT_NE(nullptr, Engine());
    EXPECT_EQ(c.expected, Engine()->Calls());
    EXPECT_EQ(RecordingQuery::kNext, next);
    EXPECT_EQ(RecordingQuery::kResultCount, rc);
    EXPECT_EQ(3u, nc);
    EXPECT_EQ("/idx", Engine()->paths[3]);
    EXPECT_EQ("map.qdx", Engine()->paths[0]);
    VNSearchSetCountryID(h, 0);
  }
}

TEST_F(SearchFlow, RequiredStepsThatFailEndTheSetUp) {
  struct Case {
    VN_SearchStatusType type;
    // Compared with the logged text, arguments included, so "SetPOICategory(3)" fails only because
    // the category set below is 3.
    std::string failing;
  } cases[] = {
      {VN_SEARCH_ADA, "PrepareAda"},           {VN_SEARCH_ROAD, "PrepareRoad"},
      {VN_SEARCH_POI, "SetPOICategory(3)"},    {VN_SEARCH_POI, "PreparePOI"},
      {VN_SEARCH_TELEPHONE, "SetKey(null)"},   {VN_SEARCH_NEARBY, "SetPos"},
      {VN_SEARCH_NEARBY, "SetPOICategory(3)"}, {VN_SEARCH_CROSSROAD, "SetRoadInfo"},
  };
  VNSearchSetPOICategory(h, 3);
  // The valid position and the area level let the nearby and crossroad cases get past their own
  // checks and reach the call that is to fail.
  VNSearchSetPos(h, tagLonLat{116.0, 39.0});
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL0, ada);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // Assigned and not appended, so exactly one call fails in each case.
    RecordingQuery::FailingSlots() = {c.failing};
    EXPECT_EQ(nullptr, Start(c.type));
    // Zeros and not the markers: a failed required step clears the counts.
    EXPECT_EQ(0u, rc);
    EXPECT_EQ(0u, nc);
    EXPECT_FALSE(Engine()->Called("Step"));
    EXPECT_FALSE(Engine()->Called("PrepareBackground"));
  }
}

TEST_F(SearchFlow, StepsWhoseResultIsNotExaminedDoNotEndTheSetUp) {
  // SetRoadInfo is left out because a crossroad start does examine it. SetKey(null) is listed here
  // although the same failure ends a telephone start: whether it counts depends on the type.
  RecordingQuery::FailingSlots() = {"SetCountryID(0)", "SetAdaInfo(0,4401)", "SetKey(null)",
                                    "PrepareCrossroad"};
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL0, ada);
  // Crossroads: SetAdaInfo, SetKey and PrepareCrossroad are not examined.
  EXPECT_EQ(nullptr, Start(VN_SEARCH_CROSSROAD));
  // The markers survive, so this null return is the normal answer of a crossroad start and not a
  // failure, which would have zeroed them.
  EXPECT_EQ(1234u, rc);
  EXPECT_EQ(5678u, nc);
  // SetAdaInfo and SetKey come before this call, so reaching it shows that their failures were
  // passed over.
  EXPECT_TRUE(Engine()->Called("PrepareCrossroad"));
}

TEST_F(SearchFlow, TypeChecks) {
  // -1 and 7 keep the previous engine.
  VNSearchSetCountryID(h, 0);
  ASSERT_NE(nullptr, Start(VN_SEARCH_ROAD));
  RecordingQuery* road = Engine();
  // Just outside the values 0 to 6 that a start accepts here. The test compares the engine's
  // address, so a replacement with equal settings would be noticed.
  for (int type : {-1, 7}) {
    EXPECT_EQ(nullptr, Start(static_cast<VN_SearchStatusType>(type)));
    EXPECT_EQ(0u, rc);
    EXPECT_EQ(0u, nc);
    EXPECT_EQ(road, Engine());
  }
  // 6 replaces the engine, configures it and starts nothing.
  EXPECT_EQ(nullptr, Start(VN_SEARCH_EMPTY));
  EXPECT_EQ(0u, rc);
  EXPECT_EQ(0u, nc);
  EXPECT_EQ(SettingsFor(6), Engine()->Calls());
  // The road engine and the empty one: the two refused types created none.
  EXPECT_EQ(2, RecordingQuery::created.load());
  EXPECT_EQ(1, RecordingQuery::alive.load()) << "the road engine was deleted";
}

TEST_F(SearchFlow, CrossroadNeedsAnAreaAndKeepsTheCallersCounts) {
  // Without an area the start is refused and the counts are zeroed, unlike the accepted start
  // below, although both return null.
  EXPECT_EQ(nullptr, Start(VN_SEARCH_CROSSROAD));  // adaLevel -1
  EXPECT_EQ(0u, rc);
  EXPECT_EQ(0u, nc);

  VNSearchSetAdaInfo(h, VN_ADA_LEVEL1, ada);
  EXPECT_EQ(nullptr, Start(VN_SEARCH_CROSSROAD));
  EXPECT_EQ(1234u, rc);
  EXPECT_EQ(5678u, nc);
  // The log ends at PrepareCrossroad, with no second round of settings and no Step.
  EXPECT_EQ(Concat({SettingsFor(5),
                    {"SetAdaInfo(1,4401)", "SetRoadInfo", "SetKey(null)", "PrepareCrossroad"}}),
            Engine()->Calls());
}

TEST_F(SearchFlow, NearbyNeedsAValidPosition) {
  // The limits themselves are invalid. {-180, 0} fails on longitude alone, {0, -90} and {179, 90}
  // on latitude alone, so each check is tested without help from the other.
  for (tagLonLat p : {tagLonLat{180.0, 90.0}, tagLonLat{-180.0, 0.0}, tagLonLat{0.0, -90.0},
                      tagLonLat{179.0, 90.0}}) {
    VNSearchSetPos(h, p);
    EXPECT_EQ(nullptr, Start(VN_SEARCH_NEARBY));
    EXPECT_EQ(0u, rc);
    EXPECT_FALSE(Engine()->Called("SetPos"));
    EXPECT_FALSE(Engine()->Called("PrepareBackground"));
  }
}

TEST_F(SearchFlow, StepWithoutEngineFails) {
  char16_t key[] = u"A";
  // Nonzero, so that the zeros below must have been written by the refused step.
  rc = nc = 3;
  EXPECT_EQ(nullptr, VNSearchStep(h, key, rc, nc));
  EXPECT_EQ(0u, rc);
  EXPECT_EQ(0u, nc);
  // A step does not create an engine; only a start does.
  EXPECT_EQ(0, RecordingQuery::created.load());
}

TEST_F(SearchFlow, KeypadStepPassesTheKeywordAndSettings) {
  VNSearchSetCountryID(h, 0);
  Start(VN_SEARCH_ROAD);
  RecordingQuery* e = Engine();
  // The start has already logged calls; the comparison begins at this length and so covers the
  // step alone.
  size_t before = e->Calls().size();
  char16_t key[] = u"ZS";
  const char16_t* next = VNSearchStep(h, key, rc, nc);
  EXPECT_EQ(RecordingQuery::kNext, next);
  EXPECT_EQ(RecordingQuery::kResultCount, rc);
  Calls calls = e->Calls();
  // The settings are sent again between the key and Step, on every step and not just at the start.
  EXPECT_EQ(Concat({{"SetKey(ZS)"}, kSettings1, {"Step"}}),
            Calls(calls.begin() + static_cast<long>(before), calls.end()));
}

TEST_F(SearchFlow, NearbyRunsInTheBackgroundAndPostsOneEvent) {
  // Created before the search starts, so an event posted at once is still counted.
  DoneEventCounter events;
  VNSearchSetPos(h, tagLonLat{116.4, 39.9});
  VNSearchSetPOICategory(h, 4);
  EXPECT_EQ(nullptr, Start(VN_SEARCH_NEARBY));
  EXPECT_EQ(0u, rc);
  EXPECT_EQ(0u, nc);
  // The worker writes to the same log, so the calls are compared only after its event has arrived.
  ASSERT_TRUE(events.WaitFor(1, 5000));
  RecordingQuery* e = Engine();
  EXPECT_EQ(Concat({SettingsFor(3),
                    {"SetPOICategory(4)", "SetPos", "SetKey(null)", "SetKey(null)"},
                    SettingsFor(3),
                    {"PrepareBackground", "Step(background)"}}),
            e->Calls());

  // A later step starts a second background search: one more event.
  char16_t key[] = u"K";
  rc = nc = 7;
  EXPECT_EQ(nullptr, VNSearchStep(h, key, rc, nc));
  EXPECT_EQ(0u, rc);
  EXPECT_EQ(0u, nc);
  ASSERT_TRUE(events.WaitFor(2, 5000));
  // WaitFor returns as soon as two events are there; the pause gives a surplus third one time to
  // arrive before the exact count.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(2, events.count());
  EXPECT_EQ(2, e->backgroundRuns.load());
}

TEST_F(SearchFlow, NearestRunsTheTypeOfTheInstance) {
  DoneEventCounter events;
  VNSearchSetPos(h, tagLonLat{10.0, 50.0});
  VNSearchSetType(h, VN_SEARCH_NEAREST);
  ASSERT_TRUE(VNSearchLonlatNearestInfo(h, 'C', 500, 9));
  ASSERT_TRUE(events.WaitFor(1, 5000));
  // 'C' is logged as its character code, 67, and -1 is the category of an instance that was never
  // given one. Unlike a nearby search, this one sends no key and its settings only once.
  EXPECT_EQ(Concat({SettingsFor(9),
                    {"SetPOICategory(-1)", "SetPos", "PrepareBackground",
                     "LonlatNearestInfo(67,500,9)"}}),
            Engine()->Calls());

  // With type 3 the worker runs the nearby search.
  VNSearchSetType(h, VN_SEARCH_NEARBY);
  ASSERT_TRUE(VNSearchLonlatNearestInfo(h, 'C', 500, 9));
  ASSERT_TRUE(events.WaitFor(2, 5000));
  EXPECT_TRUE(Engine()->Called("Step(background)"));

  // With a keypad type the worker does nothing and posts nothing.
  VNSearchSetType(h, VN_SEARCH_ROAD);
  // True although nothing will run: the result tells that the position was accepted, not that an
  // event will follow.
  ASSERT_TRUE(VNSearchLonlatNearestInfo(h, 'C', 500, 9));
  VNSearchReset(h);  // waits for the worker
  EXPECT_EQ(2, events.count());
  EXPECT_EQ(0, Engine()->backgroundRuns.load());
}

// The worker runs the position search it was started for: a type set
// after the start, before the worker reads anything, changes nothing, and
// a keypad engine is never stepped off the caller's thread.
TEST_F(SearchFlow, TheWorkerRunsTheTypeTakenAtTheStart) {
  DoneEventCounter events;
  VNSearchSetPos(h, tagLonLat{10.0, 50.0});
  // Whether the worker starts before or after the type changes depends on scheduling, so one pass
  // could succeed by luck; repeating gives both orders a chance.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // Started under a keypad type: nothing runs, whatever follows.
    VNSearchSetType(h, VN_SEARCH_ROAD);
    ASSERT_TRUE(VNSearchLonlatNearestInfo(h, 'C', 500, 9));
    VNSearchSetType(h, VN_SEARCH_NEARBY);
    VNSearchReset(h);  // waits for a worker, if any
    EXPECT_FALSE(Engine()->Called("Step")) << "a keypad step on the worker";
    EXPECT_FALSE(Engine()->Called("PrepareBackground"));
    EXPECT_EQ(0, Engine()->backgroundRuns.load());
    // Started as a nearest search: the nearest search runs, even when the
    // type is changed to a keypad one at once.
    VNSearchSetType(h, VN_SEARCH_NEAREST);
    ASSERT_TRUE(VNSearchLonlatNearestInfo(h, 'C', 500, 9));
    VNSearchSetType(h, VN_SEARCH_ROAD);
    // The counter runs over all rounds: round 0 waits for 1 event, round 19 for 20. The keypad
    // half of a round must add none, or a later wait would return too early.
    ASSERT_TRUE(events.WaitFor(round + 1, 5000));
    // Setting a type does not create an engine, so this is still the one the nearest search made,
    // although the type is now a keypad one.
    EXPECT_TRUE(Engine()->Called("LonlatNearestInfo(67,500,9)"));
    VNSearchReset(h);
  }
  EXPECT_EQ(20, events.count());
}

// Lower-case letters reach the engine upper-cased for the Latin input
// methods (1, 2, 3) of area, road and point-of-interest searches, as typed
// otherwise; the caller's keyword is never changed.
TEST_F(SearchFlow, StepUpperCasesLatinKeysOfNamedSearches) {
  struct Case {
    VN_SearchStatusType type;
    int inputMethod;
    std::u16string typed;
    std::string engineKey;
  };
  // 128 characters is the longest keyword still upper-cased; one of 129 must reach the engine
  // exactly as typed.
  const std::u16string longest(128, u'w');
  const std::u16string tooLong(129, u'w');
  const Case cases[] = {
      {VN_SEARCH_ROAD, 1, u"wHj1", "WHJ1"},
      {VN_SEARCH_POI, 2, u"hot pot", "HOT POT"},
      {VN_SEARCH_ADA, 3, u"guangDong", "GUANGDONG"},
      {VN_SEARCH_ADA, 1, u"gds", "GDS"},
      {VN_SEARCH_ROAD, 3, longest, std::string(128, 'W')},
      {VN_SEARCH_ROAD, 3, tooLong, std::string(129, 'w')},  // refused by the engine
      {VN_SEARCH_ROAD, 0, u"whj", "whj"},                   // Chinese characters
      {VN_SEARCH_POI, 4, u"whj", "whj"},
      {VN_SEARCH_TELEPHONE, 1, u"12ab", "12ab"},
      {VN_SEARCH_CROSSROAD, 2, u"ab", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "type " << c.type << ", input method " << c.inputMethod << ", " << c.engineKey);
    SEARCH_SETTING s{};
    // Read back and changed in one field, so the paths and the result limit stay as SetUp left
    // them.
    VNSearchGetSetting(h, s);
    s.inputMethod = c.inputMethod;
    VNSearchSetSetting(h, s);
    // Needed by the crossroad case, which is refused without an area; the other types accept it.
    VNSearchSetAdaInfo(h, VN_ADA_LEVEL1, ada);
    Start(c.type);
    // A copy, because VNSearchStep takes a pointer to writable characters; comparing it with
    // `typed` afterwards shows whether the call wrote to it.
    std::u16string keyword = c.typed;
    VNSearchStep(h, &keyword[0], rc, nc);
    EXPECT_EQ(c.typed, keyword) << "the caller's keyword changed";
    const Calls calls = Engine()->Calls();
    // Searched from the end because starting a search logs SetKey(null) as well. For "wHj1" the
    // last entry must be SetKey(WHJ1).
    const auto key = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& call) {
      return call.rfind("SetKey(", 0) == 0;
    });
    ASSERT_NE(calls.rend(), key);
    EXPECT_EQ("SetKey(" + c.engineKey + ")", *key);
  }
}

// With two instances searching at once, each event carries the handle of
// the instance whose search ended: the short search of `second` ends first,
// the long one of `h` only when it is stopped.
TEST_F(SearchFlow, EachEventCarriesTheHandleOfTheInstanceThatEnded) {
  DoneEventCounter events;
  void* second = VNSearchCreate();
  ASSERT_NE(nullptr, second);
  SEARCH_SETTING s{};
  VNSearchGetSetting(h, s);
  VNSearchSetSetting(second, s);

  RecordingQuery::backgroundMillis = 20000;  // until stopped
  VNSearchSetPos(h, tagLonLat{116.4, 39.9});
  VNSearchSetType(h, VN_SEARCH_NEAREST);
  ASSERT_TRUE(VNSearchLonlatNearestInfo(h, 'C', 500, 9));
  // Kept now, since Engine() will answer the second instance's engine once that one starts.
  RecordingQuery* first = Engine();
  // The duration is shared by both instances, so it is changed only after the first worker has
  // entered its run; otherwise the first search might take the 50 ms meant for the second.
  while (first->backgroundRuns.load() == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  RecordingQuery::backgroundMillis = 50;
  VNSearchSetPos(second, tagLonLat{10.0, 50.0});
  VNSearchSetType(second, VN_SEARCH_NEARBY);
  unsigned count = 0, next = 0;
  EXPECT_EQ(nullptr, VNSearchStartAdvanced(second, count, next));
  ASSERT_TRUE(events.WaitFor(1, 5000));
  // Shows that the one event so far came from a search that ended by itself while the long one was
  // still running.
  EXPECT_FALSE(first->backgroundStopped.load()) << "the first search ended early";
  EXPECT_EQ(std::vector<void*>{second}, events.Data());

  EXPECT_TRUE(VNSearchStop(h));
  ASSERT_TRUE(events.WaitFor(2, 5000));
  // Events are kept in order of arrival, so the order of the handles is part of what is checked.
  EXPECT_EQ((std::vector<void*>{second, h}), events.Data());
  VNSearchDestroy(second);
  EXPECT_EQ(2, events.count());
}

TEST_F(SearchFlow, NearestWithAnInvalidPositionReplacesTheEngineOnly) {
  DoneEventCounter events;
  VNSearchSetType(h, VN_SEARCH_NEAREST);
  // No position was set: the one a new instance holds counts as invalid.
  EXPECT_FALSE(VNSearchLonlatNearestInfo(h, 'A', 100, 5));
  ASSERT_NE(nullptr, Engine());
  // The engine is created before the position is checked, so a refused search still replaces the
  // previous engine.
  EXPECT_EQ(1, RecordingQuery::created.load());
  EXPECT_FALSE(Engine()->Called("SetPos"));
  EXPECT_FALSE(Engine()->Called("PrepareBackground"));
  // Nothing should arrive, so there is no event to wait for; the pause gives a wrong one time to
  // show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(0, events.count());
}

TEST_F(SearchFlow, ResetKeepsPositionAndSettings) {
  VNSearchSetPos(h, tagLonLat{1.5, 2.5});
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL1, ada);
  VNSearchSetPOICategory(h, 8);
  RoadInfo road{};
  road.roadName[0] = u'R';
  VNSearchSetRoadInfo(h, road);
  VNSearchSetCountryID(h, 86);
  // Set again after the country, so that an area is in force when the reset comes and its loss can
  // be seen below.
  VNSearchSetAdaInfo(h, VN_ADA_LEVEL1, ada);
  Start(VN_SEARCH_ROAD);
  EXPECT_TRUE(VNSearchReset(h));
  EXPECT_TRUE(Engine()->Called("Reset"));

  short status = 3;
  // The type is cleared along with the status word; position and settings are kept, while area,
  // category, road and country return to their defaults.
  EXPECT_EQ(VN_SEARCH_NONE, VNSearchGetStatus(h, status));
  EXPECT_EQ(0, status);
  tagLonLat pos{};
  VNSearchGetPos(h, pos);
  EXPECT_EQ(1.5, pos.lon);
  SEARCH_SETTING s{};
  VNSearchGetSetting(h, s);
  EXPECT_STREQ("/idx", s.indexPath);
  VN_AdaLevel level;
  AdaInfo out{};
  EXPECT_FALSE(VNSearchGetAdaInfo(h, level, out));
  short category = 0;
  VNSearchGetPOICategory(h, category);
  EXPECT_EQ(-1, category);
  RoadInfo roadOut{};
  // Filled beforehand, as is `country` below, so the cleared value must come from the call and not
  // from the variable's initial state.
  roadOut.roadName[0] = u'Q';
  VNSearchGetRoadInfo(h, roadOut);
  EXPECT_EQ(0, roadOut.roadName[0]);
  unsigned long country = 1;
  VNSearchGetCountryID(h, country);
  EXPECT_EQ(0u, country);
  SearchResult r{};
  EXPECT_EQ(3, VNSearchGetResult(h, &r)) << "the engine stays";
}

TEST_F(SearchFlow, ResultsAndStopGoToTheEngine) {
  VNSearchSetCountryID(h, 0);
  Start(VN_SEARCH_ROAD);
  SearchResult r{};
  EXPECT_EQ(3, VNSearchGetResult(h, &r));
  EXPECT_EQ(1, VNSearchGetSingleResult(h, r, 4));
  EXPECT_TRUE(VNSearchStop(h));
  EXPECT_TRUE(Engine()->Called("GetSingleResult(4)"));
  EXPECT_TRUE(Engine()->Called("Stop"));
}

// A long background search is interrupted by each call that touches the
// engine, and by destruction: the call waits for the worker, which ends
// early, and the event of the interrupted search still arrives once.
TEST_F(SearchFlow, SlowBackgroundSearchIsStoppedAndAwaited) {
  enum Interrupt { kStart, kStep, kNearest, kReset, kDestroy };
  for (Interrupt how : {kStart, kStep, kNearest, kReset, kDestroy}) {
    SCOPED_TRACE(how);
    // One counter for each round, so waiting for one event means the event of this round's
    // interrupted search.
    DoneEventCounter events;
    RecordingQuery::backgroundMillis = 20000;
    VNSearchSetPos(h, tagLonLat{116.4, 39.9});
    Start(VN_SEARCH_NEARBY);
    RecordingQuery* running = Engine();
    // The interrupting call must meet a worker that is already running; otherwise it would have
    // nothing to stop.
    while (running->backgroundRuns.load() == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Applies to searches begun from here on, so the step and nearest cases do not start another
    // long one.
    RecordingQuery::backgroundMillis = 0;
    char16_t key[] = u"X";
    auto begin = std::chrono::steady_clock::now();
    switch (how) {
      case kStart:
        VNSearchSetType(h, VN_SEARCH_ROAD);
        Start(VN_SEARCH_ROAD);
        break;
      case kStep:
        VNSearchStep(h, key, rc, nc);
        break;
      case kNearest:
        VNSearchSetType(h, VN_SEARCH_NEAREST);
        VNSearchLonlatNearestInfo(h, 'A', 10, 1);
        break;
      case kReset:
        VNSearchReset(h);
        break;
      case kDestroy:
        VNSearchDestroy(h);
        // The new handle is for the rest of the round, the rounds after it and TearDown, all of
        // which use `h`.
        h = VNSearchCreate();
        break;
    }
    // Half of the 20 seconds the search would take, so a call that merely waited for its natural
    // end fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    ASSERT_TRUE(events.WaitFor(1, 5000));
    // Read only after a reset, which keeps the engine. A start, a nearest search or a destroy has
    // deleted it by now, and `running` would point to freed memory.
    if (how == kReset) {
      EXPECT_TRUE(running->backgroundStopped.load());
    }
    // Let a search started by the interrupting call finish before the next round.
    VNSearchReset(h);
    // Settings are written in full every round, since the handle made in the destroy case starts
    // without those of SetUp.
    VNSearchSetSetting(h, SEARCH_SETTING{});
    SEARCH_SETTING s{};
    std::strcpy(s.mapPath, "map.qdx");
    std::strcpy(s.roamPath, "roam");
    std::strcpy(s.configPath, "cfg");
    std::strcpy(s.indexPath, "/idx");
    s.inputMethod = 1;
    s.maxResults = 20;
    VNSearchSetSetting(h, s);
  }
}

}  // namespace
