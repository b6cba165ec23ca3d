// The engine's map data connection over the map data stand-ins: what Open
// creates and in which order (a failing call stops every later one), what
// each failure leaves held, what Close and the destructor release, and how
// far the paths are read.
#include "query/cquery_antenna.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/qdx_test_hooks.h"
#include "tests/support/qdx_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The creating calls of Open, in the order Open makes them.
constexpr QdxCall kOpenOrder[] = {QdxCall::kFilesCreate,  QdxCall::kConfigFilesHandle,
                                  QdxCall::kReaderCreate, QdxCall::kMapReaderCreate,
                                  QdxCall::kRoamCreate,   QdxCall::kGeocoderCreate};

unsigned Calls(QdxCall call) { return QdxCallCount(call); }

class CQueryAntennaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mapPath_ = dir_.File("Poi_Ac.qdx");
    ASSERT_TRUE(vntest::WriteFile(mapPath_, vntest::QdxWorkedExample()));
    QdxResetTestHooks();
  }
  void TearDown() override { QdxResetTestHooks(); }

  static bool IsOpen(const CQueryAntenna& a) {
    return a.files != nullptr && a.reader != nullptr && a.roam.IsCreated() &&
           a.geocoder.IsCreated() && a.mapReader.IsCreated();
  }
  static bool IsClosed(const CQueryAntenna& a) {
    return a.files == nullptr && a.reader == nullptr && !a.roam.IsCreated() &&
           !a.geocoder.IsCreated() && !a.mapReader.IsCreated();
  }

  vntest::TempDir dir_;
  std::string mapPath_;
};

TEST_F(CQueryAntennaTest, OpensEverythingOnceAndTheLibrariesAnswer) {
  CQueryAntenna antenna;
  EXPECT_TRUE(IsClosed(antenna));
  ASSERT_TRUE(antenna.Open(mapPath_.c_str(), "", ""));
  EXPECT_TRUE(IsOpen(antenna));
  for (QdxCall call : kOpenOrder) EXPECT_EQ(Calls(call), 1u);
  // Open began with a Close of the objects; no handle was held yet.
  EXPECT_EQ(Calls(QdxCall::kGeocoderDestroy), 1u);
  EXPECT_EQ(Calls(QdxCall::kFilesDestroy), 0u);
  tagLonLat southWest{}, northEast{};
  EXPECT_EQ(antenna.roam.Bound(southWest, northEast), 1);
  EXPECT_EQ(northEast.lat, 39.875);
  EXPECT_TRUE(antenna.geocoder.StartListObject('0', "", southWest, northEast, ""));

  antenna.Close();
  EXPECT_TRUE(IsClosed(antenna));
  EXPECT_EQ(Calls(QdxCall::kReaderDestroy), 1u);
  EXPECT_EQ(Calls(QdxCall::kFilesDestroy), 1u);
  antenna.Close();  // nothing more to release
  EXPECT_EQ(Calls(QdxCall::kFilesDestroy), 1u);
}

TEST_F(CQueryAntennaTest, ReopeningReleasesTheFirstConnection) {
  CQueryAntenna antenna;
  ASSERT_TRUE(antenna.Open(mapPath_.c_str(), "", ""));
  ASSERT_TRUE(antenna.Open(mapPath_.c_str(), "", ""));
  EXPECT_TRUE(IsOpen(antenna));
  EXPECT_EQ(Calls(QdxCall::kFilesCreate), 2u);
  EXPECT_EQ(Calls(QdxCall::kFilesDestroy), 1u);
  EXPECT_EQ(Calls(QdxCall::kReaderDestroy), 1u);
}

// Each creating call failing in turn: the calls after it are never made,
// and the handles are held only after a failed map reader.
TEST_F(CQueryAntennaTest, EveryFailureBranch) {
  const struct {
    QdxCall fail;
    bool handlesHeld;
    unsigned filesDestroyed;   // during Open
    unsigned readerDestroyed;  // during Open
  } cases[] = {
      {QdxCall::kFilesCreate, false, 0, 0},  {QdxCall::kConfigFilesHandle, false, 1, 0},
      {QdxCall::kReaderCreate, false, 1, 0}, {QdxCall::kMapReaderCreate, true, 0, 0},
      {QdxCall::kRoamCreate, false, 1, 1},   {QdxCall::kGeocoderCreate, false, 1, 1},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(i);
    QdxResetTestHooks();
    QdxFailNext(cases[i].fail, 1);
    {
      CQueryAntenna antenna;
      EXPECT_FALSE(antenna.Open(mapPath_.c_str(), "", ""));
      bool reached = false;
      for (QdxCall call : kOpenOrder) {
        EXPECT_EQ(Calls(call), reached ? 0u : 1u);
        if (call == cases[i].fail) reached = true;
      }
      EXPECT_EQ(antenna.files != nullptr, cases[i].handlesHeld);
      EXPECT_EQ(antenna.reader != nullptr, cases[i].handlesHeld);
      // Whatever was created before the failure is gone again.
      EXPECT_FALSE(antenna.mapReader.IsCreated());
      EXPECT_FALSE(antenna.roam.IsCreated());
      EXPECT_FALSE(antenna.geocoder.IsCreated());
      EXPECT_EQ(Calls(QdxCall::kFilesDestroy), cases[i].filesDestroyed);
      EXPECT_EQ(Calls(QdxCall::kReaderDestroy), cases[i].readerDestroyed);
      // The half-open connection answers failure values.
      tagLonLat sw{116.0, 39.0}, ne{117.0, 40.0};
      EXPECT_EQ(antenna.roam.Bound(sw, ne), 0);
      EXPECT_EQ(antenna.roam.MatchAda(sw, ne), -1);
      EXPECT_EQ(antenna.geocoder.StartListObject('0', "", sw, ne, ""), 0);
      char value[301];
      EXPECT_EQ(antenna.mapReader.FeatureOneAttr(_QDX_FEATURE_ID{{0, 7, 0, 0}}, "TEL", value, 0),
                -1);
    }
    // The destructor released what the failure left held.
    EXPECT_EQ(Calls(QdxCall::kFilesDestroy), cases[i].filesDestroyed + cases[i].handlesHeld);
    EXPECT_EQ(Calls(QdxCall::kReaderDestroy), cases[i].readerDestroyed + cases[i].handlesHeld);
  }
}

TEST_F(CQueryAntennaTest, MissingMapDataFailsAtTheConfiguration) {
  for (const char* path : {"", "/nonexistent/Poi_Ac.qdx"}) {
    SCOPED_TRACE(path);
    QdxResetTestHooks();
    CQueryAntenna antenna;
    EXPECT_FALSE(antenna.Open(path, "", ""));
    EXPECT_TRUE(IsClosed(antenna));
    EXPECT_EQ(Calls(QdxCall::kReaderCreate), 0u);
  }
  CQueryAntenna antenna;
  EXPECT_FALSE(antenna.Open(nullptr, nullptr, nullptr));
  EXPECT_TRUE(IsClosed(antenna));
}

TEST_F(CQueryAntennaTest, DestroyingANeverOpenedConnectionDestroysTheObjectsTwice) {
  { CQueryAntenna antenna; }
  EXPECT_EQ(Calls(QdxCall::kGeocoderDestroy), 2u);
  EXPECT_EQ(Calls(QdxCall::kRoamDestroy), 2u);
  EXPECT_EQ(Calls(QdxCall::kMapReaderDestroy), 2u);
  EXPECT_EQ(Calls(QdxCall::kReaderDestroy), 0u);
  EXPECT_EQ(Calls(QdxCall::kFilesDestroy), 0u);
}

TEST_F(CQueryAntennaTest, DestroyingAnOpenConnectionReleasesEachHandleOnce) {
  {
    CQueryAntenna antenna;
    ASSERT_TRUE(antenna.Open(mapPath_.c_str(), "", ""));
  }
  EXPECT_EQ(Calls(QdxCall::kGeocoderDestroy), 3u);  // Open, Close, release again
  EXPECT_EQ(Calls(QdxCall::kReaderDestroy), 1u);
  EXPECT_EQ(Calls(QdxCall::kFilesDestroy), 1u);
}

// The settings' fields are 200 bytes; a path that fills one without a
// terminator is taken whole, and nothing past the field is read (the heap
// buffers end with the field, so a further read is caught by the address
// sanitizer).
TEST_F(CQueryAntennaTest, PathsAreReadToTheEndOfTheirFieldsOnly) {
  const size_t kField = CQueryAntenna::kPathField;
  const std::string prefix = dir_.path() + "/";
  ASSERT_LT(prefix.size() + 5, kField) << "temporary directory too deep";
  const std::string longPath = prefix + std::string(kField - prefix.size() - 4, 'm') + ".qdx";
  ASSERT_EQ(longPath.size(), kField);
  ASSERT_TRUE(vntest::WriteFile(longPath, vntest::QdxWorkedExample()));

  std::unique_ptr<char[]> mapField(new char[kField]);
  std::unique_ptr<char[]> roamField(new char[kField]);
  std::unique_ptr<char[]> configField(new char[kField]);
  std::memcpy(mapField.get(), longPath.data(), kField);
  std::memset(roamField.get(), 'r', kField);
  std::memset(configField.get(), 'c', kField);
  CQueryAntenna antenna;
  EXPECT_TRUE(antenna.Open(mapField.get(), roamField.get(), configField.get()));
  EXPECT_TRUE(IsOpen(antenna));

  // Terminated short paths are unaffected by what follows the terminator.
  char field[200];
  std::memset(field, 'x', sizeof field);
  std::memcpy(field, mapPath_.c_str(), mapPath_.size() + 1);
  EXPECT_TRUE(antenna.Open(field, "", ""));
}

}  // namespace
