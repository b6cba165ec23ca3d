// NearestCandidates keeps the N nearest of every object offered, in
// delivery order, against a sort of all of them.
#include "query/nearest_candidates.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Velnar::NearestCandidates;
using Candidate = NearestCandidates::Candidate;

Candidate Make(int32_t distance, const std::string& name, int32_t feature) {
  Candidate c{distance, name, tagLonLat{0, 0}, {}, 0};
  c.id.word[0] = feature;
  return c;
}

std::vector<int32_t> Features(const std::vector<Candidate>& list) {
  std::vector<int32_t> out;
  for (const Candidate& c : list) out.push_back(c.id.word[0]);
  return out;
}

TEST(NearestCandidates, KeepsTheNearestOfEverythingOffered) {
  std::mt19937 random(7);
  // Few distances and names, so that ties by distance and by name occur.
  std::vector<Candidate> all;
  for (int32_t i = 0; i < 500; ++i) {
    all.push_back(Make(static_cast<int32_t>(random() % 60),
                       std::string(1, static_cast<char>('a' + random() % 3)), i));
  }
  std::vector<Candidate> sorted = all;
  std::sort(sorted.begin(), sorted.end(), NearestCandidates::Before);
  for (size_t limit : {0u, 1u, 2u, 7u, 64u, 499u, 500u, 501u, 2000u}) {
    SCOPED_TRACE(limit);
    NearestCandidates kept(limit);
    for (const Candidate& c : all) {
      const bool admitted = kept.Admits(c.distance, c.name.c_str());
      const bool belongs =
          std::find_if(sorted.begin(), sorted.begin() + std::min(limit, sorted.size()),
                       [&](const Candidate& s) { return s.id.word[0] == c.id.word[0]; }) !=
          sorted.begin() + std::min(limit, sorted.size());
      if (belongs) {
        EXPECT_TRUE(admitted) << "feature " << c.id.word[0];
      }
      kept.Offer(c);
    }
    const std::vector<Candidate> expected(sorted.begin(),
                                          sorted.begin() + std::min(limit, sorted.size()));
    EXPECT_EQ(Features(expected), Features(kept.Sorted()));
  }
}

TEST(NearestCandidates, FullWithinTellsWhenNothingFartherCanEnter) {
  NearestCandidates kept(2);
  EXPECT_FALSE(kept.FullWithin(1000)) << "empty";
  kept.Offer(Make(300, "b", 1));
  EXPECT_FALSE(kept.FullWithin(1000)) << "one of two";
  kept.Offer(Make(900, "a", 2));
  EXPECT_TRUE(kept.FullWithin(900)) << "at the reach";
  EXPECT_FALSE(kept.FullWithin(899)) << "one past it";
  kept.Offer(Make(100, "c", 3));
  EXPECT_TRUE(kept.FullWithin(300));
  EXPECT_FALSE(kept.Admits(301, "a"));
  EXPECT_TRUE(kept.Admits(300, "a")) << "an equal distance ties by name";
  EXPECT_FALSE(kept.Admits(300, "c"));
  kept.Clear();
  EXPECT_FALSE(kept.FullWithin(1000));
  EXPECT_TRUE(kept.Admits(5000, "z"));
}

}  // namespace
