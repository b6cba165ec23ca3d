// What the builder, the writers, the check and the bounded file reader
// answer: ok, or a failure with its kind, the file it is about, the byte
// offset in that file and a message. An ok status is one null pointer, so
// answering it costs nothing; a failure carries its texts.
//
// ToString() gives "file: offset N: message", leaving out what is not
// set, which is the form every message of the builder and the check has.
#ifndef VN_BASE_STATUS_H_
#define VN_BASE_STATUS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace VnBase {

enum class StatusCode : uint8_t {
  kOk,
  kNotFound,         // no file at the path
  kIoError,          // a file cannot be opened, read, written or closed
  kCorrupt,          // the bytes do not follow their format
  kLimitExceeded,    // the input is more than the format or a budget holds
  kInvalidArgument,  // the input is not what the call accepts
  kUnsupported,      // the input is sound, but this file cannot hold it
  kOutOfMemory,
};

class Status {
 public:
  static constexpr uint64_t kNoOffset = ~uint64_t{0};

  Status() = default;  // ok
  Status(StatusCode code, std::string message);
  Status(const Status& other);
  Status& operator=(const Status& other);
  Status(Status&&) noexcept = default;
  Status& operator=(Status&&) noexcept = default;
  ~Status() = default;

  static Status Ok() { return Status(); }
  static Status NotFound(std::string message) {
    return Status(StatusCode::kNotFound, std::move(message));
  }
  static Status IoError(std::string message) {
    return Status(StatusCode::kIoError, std::move(message));
  }
  static Status Corrupt(std::string message) {
    return Status(StatusCode::kCorrupt, std::move(message));
  }
  static Status LimitExceeded(std::string message) {
    return Status(StatusCode::kLimitExceeded, std::move(message));
  }
  static Status InvalidArgument(std::string message) {
    return Status(StatusCode::kInvalidArgument, std::move(message));
  }
  static Status Unsupported(std::string message) {
    return Status(StatusCode::kUnsupported, std::move(message));
  }
  static Status OutOfMemory() { return Status(StatusCode::kOutOfMemory, "out of memory"); }
  // A failure in `file` at `offset`, as the check reports one.
  static Status CorruptAt(std::string file, uint64_t offset, std::string message) {
    return Corrupt(std::move(message)).In(std::move(file)).At(offset);
  }

  bool ok() const { return rep_ == nullptr; }
  explicit operator bool() const { return ok(); }
  StatusCode code() const { return rep_ ? rep_->code : StatusCode::kOk; }
  const std::string& file() const;
  bool hasOffset() const { return rep_ != nullptr && rep_->offset != kNoOffset; }
  uint64_t offset() const { return rep_ ? rep_->offset : kNoOffset; }
  const std::string& message() const;

  // The same failure about `file` (at `offset`); an ok status stays ok.
  Status In(std::string file) &&;
  Status At(uint64_t offset) &&;
  Status In(std::string file) const& { return Status(*this).In(std::move(file)); }
  Status At(uint64_t offset) const& { return Status(*this).At(offset); }

  // "file: offset N: message" without the parts not set; "ok" when ok.
  std::string ToString() const;

 private:
  struct Rep {
    StatusCode code;
    std::string file;
    uint64_t offset;
    std::string message;
  };
  std::unique_ptr<Rep> rep_;
};

// Returns the status of `expr` from the calling function unless it is ok.
// Each use names its own variable, so that uses may nest (a lambda given
// to a call inside another use).
#define VN_RETURN_IF_FAILED(expr) VN_RETURN_IF_FAILED_AS(VN_STATUS_NAME(__COUNTER__), expr)
#define VN_STATUS_NAME(n) VN_STATUS_JOIN(vn_status_, n)
#define VN_STATUS_JOIN(a, b) a##b
#define VN_RETURN_IF_FAILED_AS(name, expr) \
  do {                                     \
    ::VnBase::Status name = (expr);        \
    if (!name.ok()) return name;           \
  } while (false)

}  // namespace VnBase

#endif  // VN_BASE_STATUS_H_
