// The format limits of a planned index set, checked before anything is
// written: at the limit a plan passes, one past it the message names the
// file, the limit and the figure.
#include "indexer/builder/format_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Indexer::IndexPlan PlanWithAreas(size_t areas) {
  Indexer::IndexPlan plan;
  plan.areas.resize(areas + 1);  // and the root
  return plan;
}

TEST(IndexBuilderLimits, AreasBelowTheRootAtAndPastTheLimit) {
  EXPECT_TRUE(Indexer::CheckPlanLimits(PlanWithAreas(65535)).ok());
  const VnBase::Status status = Indexer::CheckPlanLimits(PlanWithAreas(65536));
  EXPECT_EQ(VnBase::StatusCode::kLimitExceeded, status.code());
  const std::string error = status.ToString();
  EXPECT_NE(error.find("query.ada"), std::string::npos) << error;
  EXPECT_NE(error.find("65536 areas"), std::string::npos) << error;
  EXPECT_NE(error.find("65535"), std::string::npos) << error;
}

TEST(IndexBuilderLimits, AnEmptyPlanPasses) {
  const VnBase::Status status = Indexer::CheckPlanLimits(PlanWithAreas(0));
  EXPECT_TRUE(status.ok()) << status.ToString();
}

}  // namespace
