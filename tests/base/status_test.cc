// The status: ok answers nothing, a failure keeps its kind, file, offset
// and message through copies and moves, and ToString() gives the message
// form the builder and the check print.
#include "base/status.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

using VnBase::Status;
using VnBase::StatusCode;

namespace {

// A default status, Ok() and the constructor given kOk must look alike from outside. The third is
// handed the text "ignored" and still has to report an empty message, so a text given with kOk is
// dropped.
TEST(Status, OkHasNoCodeFileOffsetOrMessage) {
  for (const Status& s : {Status(), Status::Ok(), Status(StatusCode::kOk, "ignored")}) {
    EXPECT_TRUE(s.ok());
    EXPECT_TRUE(static_cast<bool>(s));
    EXPECT_EQ(StatusCode::kOk, s.code());
    EXPECT_EQ("", s.file());
    EXPECT_FALSE(s.hasOffset());
    EXPECT_EQ(Status::kNoOffset, s.offset());
    EXPECT_EQ("", s.message());
    EXPECT_EQ("ok", s.ToString());
    // Naming a file or an offset leaves an ok status ok.
    EXPECT_TRUE(s.In("a.pad").At(3).ok());
  }
}

// Every row passes the same text "m", so a factory that mixed up its code would show in the code
// check alone. The last row uses the constructor because OutOfMemory() takes no message: it brings
// its own text, checked after the loop.
TEST(Status, FactoriesGiveTheirCodeAndFailed) {
  const struct {
    Status status;
    StatusCode code;
  } cases[] = {
      {Status::NotFound("m"), StatusCode::kNotFound},
      {Status::IoError("m"), StatusCode::kIoError},
      {Status::Corrupt("m"), StatusCode::kCorrupt},
      {Status::LimitExceeded("m"), StatusCode::kLimitExceeded},
      {Status::InvalidArgument("m"), StatusCode::kInvalidArgument},
      {Status::Unsupported("m"), StatusCode::kUnsupported},
      {Status(StatusCode::kOutOfMemory, "m"), StatusCode::kOutOfMemory},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.status.ok());
    EXPECT_FALSE(static_cast<bool>(c.status));
    EXPECT_EQ(c.code, c.status.code());
    EXPECT_EQ("m", c.status.message());
  }
  EXPECT_EQ(StatusCode::kOutOfMemory, Status::OutOfMemory().code());
  EXPECT_EQ("out of memory", Status::OutOfMemory().ToString());
}

// The parts come as file, offset, message, each followed by ": " if set. Offset 0 is printed,
// because absence is marked by kNoOffset and not by zero. The last row takes the largest offset
// that still counts as set: 18446744073709551614 is 2^64 - 2, one below kNoOffset.
TEST(Status, ToStringLeavesOutWhatIsNotSet) {
  const struct {
    Status status;
    const char* text;
  } cases[] = {
      {Status::Corrupt("no area records"), "no area records"},
      {Status::IoError("could not be written").In("name.rnk"), "name.rnk: could not be written"},
      {Status::Corrupt("bad").At(0), "offset 0: bad"},
      {Status::CorruptAt("PY.pad", 4096, "alphabet too large"),
       "PY.pad: offset 4096: alphabet too large"},
      {Status::Corrupt("x").At(Status::kNoOffset - 1).In("f"), "f: offset 18446744073709551614: x"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.status.ToString());
}

TEST(Status, FileAndOffsetAreKept) {
  const Status s = Status::CorruptAt("ZW_sfx.idx", 48, "entry is out of order");
  EXPECT_EQ("ZW_sfx.idx", s.file());
  EXPECT_TRUE(s.hasOffset());
  EXPECT_EQ(48u, s.offset());
  // Renaming the file keeps the rest; the original is untouched.
  const Status renamed = s.In("dir/ZW_sfx.idx");
  EXPECT_EQ("dir/ZW_sfx.idx: offset 48: entry is out of order", renamed.ToString());
  EXPECT_EQ("ZW_sfx.idx", s.file());
}

TEST(Status, CopiesAreIndependentAndMovesCarryTheFailure) {
  Status a = Status::LimitExceeded("too large").In("a");
  Status b = a;
  // The status is moved into In() and the result assigned back to the same object, so assignment
  // must work on a moved-from target. If the copy shared state with its source, a would now name
  // file "b" too.
  b = std::move(b).In("b");
  EXPECT_EQ("a: too large", a.ToString());
  EXPECT_EQ("b: too large", b.ToString());
  Status c = std::move(b);
  EXPECT_EQ("b: too large", c.ToString());
  // The target already holds a failure here, and below it is overwritten with ok: assignment must
  // replace the old state completely.
  c = a;
  EXPECT_EQ("a: too large", c.ToString());
  c = Status();
  EXPECT_TRUE(c.ok());
}

// Stores the index in reached before each check, so after a failure it names the step that failed.
// A step outside 0 to 2, such as -1, matches no index and the loop runs to its end.
Status FailsAt(int step, int& reached) {
  for (int i = 0; i < 3; ++i) {
    reached = i;
    VN_RETURN_IF_FAILED(i == step ? Status::Corrupt("step " + std::to_string(i)) : Status());
  }
  return Status();
}

// Uses the macro inside its own argument. The inner return leaves only the lambda; its status
// passes through visit to the outer macro, which then returns from Nested. The lambda has no
// declared return type, so the macro must return exactly a Status to agree with the last return.
Status Nested(bool innerFails) {
  auto visit = [](const std::function<Status()>& f) { return f(); };
  VN_RETURN_IF_FAILED(visit([&] {
    VN_RETURN_IF_FAILED(innerFails ? Status::Corrupt("inner") : Status());
    return Status();
  }));
  return Status::Corrupt("after");
}

TEST(Status, ReturnIfFailedStopsAtTheFirstFailure) {
  EXPECT_EQ("inner", Nested(true).message());
  EXPECT_EQ("after", Nested(false).message());
  int reached = -1;
  EXPECT_TRUE(FailsAt(-1, reached).ok());
  EXPECT_EQ(2, reached);
  // The value drops from 2 to 1, which proves that step 2 did not run after step 1 failed.
  EXPECT_EQ("step 1", FailsAt(1, reached).message());
  EXPECT_EQ(1, reached);
}

}  // namespace
