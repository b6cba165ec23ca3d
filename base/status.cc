/*
 * Keeps the details of a failure in a heap-allocated Rep, whose absence means ok. Copies duplicate
 * the Rep, while In and At fill it in and move it onward, so a chain of them builds one failure.
 */
#include "base/status.h"

#include <utility>

namespace VnBase {
namespace {

// Lets the accessors return a reference even when there is no Rep to refer into.
const std::string& Empty() {
  static const std::string empty;
  return empty;
}

}  // namespace

Status::Status(StatusCode code, std::string message) {
  // An ok code carries nothing, whatever the message.
  if (code == StatusCode::kOk) return;
  rep_.reset(new Rep{code, std::string(), kNoOffset, std::move(message)});
}

Status::Status(const Status& other) : rep_(other.rep_ ? new Rep(*other.rep_) : nullptr) {}

Status& Status::operator=(const Status& other) {
  // The new Rep is made before the old one is freed, so a throwing copy leaves this status
  // unchanged.
  if (this != &other) rep_.reset(other.rep_ ? new Rep(*other.rep_) : nullptr);
  return *this;
}

const std::string& Status::file() const { return rep_ ? rep_->file : Empty(); }

const std::string& Status::message() const { return rep_ ? rep_->message : Empty(); }

Status Status::In(std::string file) && {
  if (rep_) rep_->file = std::move(file);
  return std::move(*this);
}

Status Status::At(uint64_t offset) && {
  if (rep_) rep_->offset = offset;
  return std::move(*this);
}

std::string Status::ToString() const {
  if (!rep_) return "ok";
  std::string out;
  if (!rep_->file.empty()) out += rep_->file + ": ";
  if (rep_->offset != kNoOffset) out += "offset " + std::to_string(rep_->offset) + ": ";
  return out + rep_->message;
}

}  // namespace VnBase
