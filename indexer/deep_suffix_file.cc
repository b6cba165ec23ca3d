/*
 * Keeps a queue of variable-length records on disk, written and read through 1 MiB buffers. Put
 * appends to the output file, NextRound turns that output into the input, and Next then reads it
 * forward while new Puts go to the other file. A failure sticks: after it, Put, NextRound and Next
 * all answer false, so a caller has to ask failed() to tell an error from the end of the input.
 */
#include "indexer/deep_suffix_file.h"

#include <algorithm>
#include <cstring>

namespace Indexer {
namespace {

constexpr size_t kBufferBytes = 1 << 20;
constexpr size_t kHeadBytes = 9;  // local, node, length

}  // namespace

DeepSuffixFile::DeepSuffixFile(std::string pathPrefix) : prefix_(std::move(pathPrefix)) {
  // Put writes out as soon as the buffer reaches kBufferBytes, so it never holds more than that
  // plus one record and does not reallocate.
  writeBuffer_.reserve(kBufferBytes + kHeadBytes + kMaxTail);
}

DeepSuffixFile::~DeepSuffixFile() {
  if (in_ != nullptr) std::fclose(in_);
  if (out_ != nullptr) std::fclose(out_);
  // Both streams are closed by now, and only files that were opened for writing are removed.
  for (uint32_t i = 0; i < 2; ++i) {
    if (used_[i]) std::remove((prefix_ + std::to_string(i)).c_str());
  }
}

bool DeepSuffixFile::Put(uint32_t local, uint32_t node, const uint8_t* tail, uint32_t length,
                         bool foreign) {
  if (failed_) return false;
  if (out_ == nullptr) {
    used_[outIndex_] = true;
    // Opened for reading too, because NextRound reads back through the same stream; the mode also
    // empties what an earlier round left there.
    out_ = std::fopen((prefix_ + std::to_string(outIndex_)).c_str(), "w+b");
    if (out_ == nullptr) {
      failed_ = true;
      return false;
    }
  }
  length = std::min(length, kMaxTail);
  uint8_t head[kHeadBytes];
  std::memcpy(head, &local, 4);
  std::memcpy(head + 4, &node, 4);
  // The low seven bits hold the length and the top bit the flag: length 5 with `foreign` set is
  // stored as 0x85.
  head[8] = static_cast<uint8_t>(length | (foreign ? 0x80u : 0u));
  writeBuffer_.insert(writeBuffer_.end(), head, head + kHeadBytes);
  writeBuffer_.insert(writeBuffer_.end(), tail, tail + length);
  put_ += kHeadBytes + length;
  written_ += kHeadBytes + length;
  if (writeBuffer_.size() >= kBufferBytes) {
    failed_ = std::fwrite(writeBuffer_.data(), 1, writeBuffer_.size(), out_) != writeBuffer_.size();
    writeBuffer_.clear();
  }
  return !failed_;
}

bool DeepSuffixFile::NextRound() {
  if (failed_) return false;
  if (in_ != nullptr) std::fclose(in_);
  in_ = nullptr;
  if (out_ != nullptr) {
    // The buffered rest has to reach the stream before the rewind, and C requires a flush or seek
    // between writing and reading one stream.
    failed_ =
        std::fwrite(writeBuffer_.data(), 1, writeBuffer_.size(), out_) != writeBuffer_.size() ||
        std::fflush(out_) != 0 || std::fseek(out_, 0, SEEK_SET) != 0;
    writeBuffer_.clear();
    in_ = out_;
    out_ = nullptr;
    // The next output reuses the number of the input closed above.
    outIndex_ ^= 1;
  }
  put_ = 0;
  readAt_ = readEnd_ = 0;
  if (readBuffer_.empty()) readBuffer_.resize(kBufferBytes);
  return !failed_;
}

bool DeepSuffixFile::Fill() {
  // Moves the unread part of a record to the front, which overwrites the bytes an earlier Record's
  // `tail` points to.
  std::memmove(readBuffer_.data(), readBuffer_.data() + readAt_, readEnd_ - readAt_);
  readEnd_ -= readAt_;
  readAt_ = 0;
  const size_t got =
      std::fread(readBuffer_.data() + readEnd_, 1, readBuffer_.size() - readEnd_, in_);
  if (got == 0 && std::ferror(in_) != 0) failed_ = true;
  readEnd_ += got;
  return got != 0;
}

bool DeepSuffixFile::Next(Record& out) {
  if (failed_ || in_ == nullptr) return false;
  // Nothing left and nothing more to read is the normal end; one to eight leftover bytes are an
  // error.
  if (readEnd_ - readAt_ < kHeadBytes && !Fill() && readEnd_ == readAt_) return false;
  if (readEnd_ - readAt_ < kHeadBytes) {
    failed_ = true;  // a short record
    return false;
  }
  const uint32_t length = readBuffer_[readAt_ + 8] & 0x7Fu;
  if (readEnd_ - readAt_ < kHeadBytes + length) {
    Fill();
    if (readEnd_ - readAt_ < kHeadBytes + length) {
      failed_ = true;
      return false;
    }
  }
  const uint8_t* p = readBuffer_.data() + readAt_;
  std::memcpy(&out.local, p, 4);
  std::memcpy(&out.node, p + 4, 4);
  out.length = length;
  out.foreign = (p[8] & 0x80u) != 0;
  out.tail = p + kHeadBytes;
  readAt_ += kHeadBytes + length;
  return true;
}

}  // namespace Indexer
