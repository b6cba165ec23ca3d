// What the readers' tests check of a refused file: the status code, the
// file named and the byte offset of the fault (kNoOffset: none given).
#ifndef VN_TESTS_SUPPORT_REFUSAL_H_
#define VN_TESTS_SUPPORT_REFUSAL_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/status.h"

namespace vntest {

constexpr uint64_t kNoOffset = VnBase::Status::kNoOffset;

// One damaged file of a reader's table: what is wrong, its bytes, and the
// refusal expected for it.
struct DamagedFile {
  const char* what;
  std::string bytes;
  VnBase::StatusCode code;
  uint64_t offset;
};

inline ::testing::AssertionResult IsRefusal(const VnBase::Status& status, VnBase::StatusCode code,
                                            const std::string& file, uint64_t offset) {
  if (status.ok()) return ::testing::AssertionFailure() << "accepted";
  if (status.code() != code || status.file() != file || status.offset() != offset ||
      status.message().empty()) {
    return ::testing::AssertionFailure()
           << "refused as code " << static_cast<int>(status.code()) << " \"" << status.ToString()
           << "\", expected code " << static_cast<int>(code) << " in " << file << " at "
           << (offset == kNoOffset ? std::string("no offset") : std::to_string(offset));
  }
  return ::testing::AssertionSuccess();
}

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_REFUSAL_H_
