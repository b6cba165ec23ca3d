#include "kpad/async_result_container.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kpad/result.h"
#include "mapdata/query_data_reader.h"

namespace {

// Feature reader stand-in: a name per id, and a log of the reads.
struct FakeData {
  std::map<uint32_t, std::string> names;
  std::map<uint32_t, int> reads;  // written under the container's mutex
};

struct FakeOwner;  // stands in for the keypad query

}  // namespace

template <>
struct Query::ResultDataReaderOf<FakeOwner> {
  using Type = FakeData;
};

namespace {

using Container = Query::AsyncResultContainer<Query::Result, FakeOwner>;

// Answers false, after filling the name only, for ids without a name.
struct NameReader {
  bool Read(Query::Result& r, FakeData& data, uint32_t id) {
    ++data.reads[id];
    r.name = "n" + std::to_string(id);
    auto it = data.names.find(id);
    if (it == data.names.end()) return false;
    r.address = it->second;
    r.adminCode = static_cast<int32_t>(id);
    return true;
  }
};

std::atomic<int> destroyedReaders{0};
struct CountedReader : NameReader {
  ~CountedReader() { ++destroyedReaders; }
};

class ContainerTest : public ::testing::Test {
 protected:
  ContainerTest() : container(&data) {
    container.SetReader(new Container::ReaderHolder<NameReader>);
  }
  void FillReady(std::vector<uint32_t> ids) {
    container.ready = false;
    container.Fill(ids);
    container.ready = true;
  }
  FakeData data;
  Container container;
};

TEST_F(ContainerTest, FillTakesTheCallersIdsAndReadsNothing) {
  std::vector<uint32_t> ids = {7, 3, 9};
  container.Fill(ids);
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(data.reads.empty());
  container.ready = true;
  ASSERT_EQ(container.Count(), 3u);
  EXPECT_EQ(container.At(0).name, "n7");
  EXPECT_EQ(container.At(2).name, "n9");
  EXPECT_EQ(container.At(1).name, "n3");
  EXPECT_EQ(data.reads, (std::map<uint32_t, int>{{3, 1}, {7, 1}, {9, 1}}));
}

TEST_F(ContainerTest, NothingToFillLeavesItEmpty) {
  std::vector<uint32_t> none;
  FillReady(none);
  EXPECT_EQ(container.Count(), 0u);

  // No reader: empty, and the caller keeps its ids.
  Container bare(&data);
  std::vector<uint32_t> ids = {1, 2};
  bare.Fill(ids);
  bare.ready = true;
  EXPECT_EQ(bare.Count(), 0u);
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2}));
}

TEST_F(ContainerTest, CountIsZeroWhileNotReadyAndAtReadsNothing) {
  std::vector<uint32_t> ids = {4, 5};
  container.Fill(ids);
  EXPECT_EQ(container.Count(), 0u);
  EXPECT_EQ(container.At(0).name, "");  // the unread slot
  EXPECT_TRUE(data.reads.empty());
  container.ready = true;
  EXPECT_EQ(container.Count(), 2u);
  EXPECT_EQ(container.At(0).name, "n4");
}

TEST_F(ContainerTest, EachEntryIsReadOnceUntilTheNextFill) {
  data.names[4] = "addr";
  FillReady({4, 4});
  container.At(0);
  container.At(0);
  container.At(1);
  EXPECT_EQ(data.reads[4], 2);  // once per entry, not per id
  FillReady({4});
  EXPECT_EQ(container.At(0).address, "addr");
  EXPECT_EQ(data.reads[4], 3);
}

TEST_F(ContainerTest, RefusedEntryStaysWithWhatTheReaderStored) {
  data.names[1] = "one";
  FillReady({1, 2});
  const Query::Result& refused = container.At(1);
  EXPECT_EQ(refused.name, "n2");
  EXPECT_EQ(refused.address, "");
  EXPECT_EQ(refused.adminCode, 0);
  EXPECT_EQ(container.Count(), 2u);
  container.At(1);
  EXPECT_EQ(data.reads[2], 1);  // not retried
  EXPECT_EQ(container.At(0).address, "one");
}

TEST_F(ContainerTest, SetReaderEmptiesAndDeletesThePreviousReader) {
  FillReady({1, 2, 3});
  destroyedReaders = 0;
  container.SetReader(new Container::ReaderHolder<CountedReader>);
  EXPECT_EQ(container.Count(), 0u);
  EXPECT_EQ(destroyedReaders, 0);
  container.SetReader(new Container::ReaderHolder<NameReader>);
  EXPECT_EQ(destroyedReaders, 1);
  {
    Container owned(&data);
    owned.SetReader(new Container::ReaderHolder<CountedReader>);
  }
  EXPECT_EQ(destroyedReaders, 2);
}

TEST_F(ContainerTest, ClearKeepsReadyAndReader) {
  FillReady({1});
  container.Clear();
  EXPECT_TRUE(container.ready);
  EXPECT_EQ(container.Count(), 0u);
  FillReady({8});
  EXPECT_EQ(container.At(0).name, "n8");
}

TEST_F(ContainerTest, IndexPastTheEndReadsNothing) {
  FillReady({1});
  EXPECT_EQ(container.At(1).name, "");
  EXPECT_EQ(container.At(0xFFFFFFFFu).name, "");
  container.ReadAt(5);
  EXPECT_TRUE(data.reads.empty());
}

TEST_F(ContainerTest, NoFeatureReaderReadsNothing) {
  Container orphan(nullptr);
  orphan.SetReader(new Container::ReaderHolder<NameReader>);
  std::vector<uint32_t> ids = {1};
  orphan.Fill(ids);
  orphan.ready = true;
  EXPECT_EQ(orphan.Count(), 1u);
  EXPECT_EQ(orphan.At(0).name, "");
}

// Two threads walk the same entries at once (one forwards, one backwards,
// so that they meet in the middle); every entry must be read exactly once
// and both must see the finished record. Entry counts straddle the 32-bit
// flag words.
TEST_F(ContainerTest, TwoThreadsReadEachEntryOnce) {
  for (uint32_t count : {1u, 31u, 32u, 33u, 200u}) {
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(count);
      std::vector<uint32_t> ids;
      for (uint32_t i = 0; i < count; ++i) ids.push_back(1000 + i);
      data.reads.clear();
      FillReady(ids);
      std::atomic<int> waiting{2};
      std::atomic<int> wrong{0};
      auto walk = [&](bool forwards) {
        --waiting;
        while (waiting.load() > 0) {
        }
        for (uint32_t k = 0; k < count; ++k) {
          const uint32_t i = forwards ? k : count - 1 - k;
          if (container.At(i).name != "n" + std::to_string(1000 + i)) {
            ++wrong;
          }
        }
      };
      std::thread a(walk, true);
      std::thread b(walk, false);
      a.join();
      b.join();
      EXPECT_EQ(wrong, 0);
      ASSERT_EQ(data.reads.size(), count);
      for (const auto& r : data.reads) ASSERT_EQ(r.second, 1) << r.first;
    }
  }
}

// The real shape: an owner holding the container by value, with itself as
// Q (still incomplete there) and the feature attribute reader as data.
struct AdaOwner {
  Query::QueryDataReader data;
  Query::AsyncResultContainer<Query::AdaPoi, AdaOwner> container{&data};
};

struct IdReader {
  bool Read(Query::AdaPoi& r, Query::QueryDataReader&, uint32_t id) {
    r.adminCode = static_cast<int32_t>(id);
    return false;
  }
};

TEST(AsyncResultContainerTest, OwnerHoldsItByValue) {
  AdaOwner owner;
  owner.container.SetReader(new decltype(owner.container)::ReaderHolder<IdReader>);
  std::vector<uint32_t> ids = {110000};
  owner.container.Fill(ids);
  owner.container.ready = true;
  ASSERT_EQ(owner.container.Count(), 1u);
  EXPECT_EQ(owner.container.At(0).adminCode, 110000);
  EXPECT_STREQ(owner.container.At(0).code, "");
}

}  // namespace
