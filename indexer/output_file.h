// A file the index writers append to, with one patch of its first bytes at
// the end (tables whose contents are known only after what follows them).
// Tracks the size as 64 bits so that writers can refuse a file of 4 GiB.
#ifndef VN_INDEXER_OUTPUT_FILE_H_
#define VN_INDEXER_OUTPUT_FILE_H_

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/status.h"
#include "sfx/char_postings_format.h"

namespace Indexer {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() {
    if (f_ != nullptr) std::fclose(f_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or truncates `path`; kIoError "cannot create <path> (why)"
  // when it cannot. Append and PatchAndClose answer false, for the writer
  // to say which of its files could not be written, with WriteError().
  VnBase::Status Open(const std::string& path) {
    f_ = std::fopen(path.c_str(), "wb");
    if (f_ != nullptr) return VnBase::Status();
    return VnBase::Status::IoError("cannot create " + path + " (" + std::strerror(errno) + ")");
  }
  uint64_t size() const { return size_; }
  bool Append(const void* bytes, size_t n) {
    if (n == 0) return true;
    if (f_ == nullptr || std::fwrite(bytes, 1, n, f_) != n) return Failed();
    size_ += n;
    if (stamp_ != nullptr) stamp_->Add(static_cast<const uint8_t*>(bytes), n);
    return true;
  }
  // Every byte appended from now on is also added to `stamp` (null: none).
  void StampInto(Query::Internal::CharPostingsFormat::StampStream* stamp) { stamp_ = stamp; }
  // Overwrites bytes written at offset `at` (below 2^31, so fseek's long
  // suffices on every target) and closes the file; the last call.
  bool PatchAndClose(uint32_t at, const void* bytes, size_t n) {
    if (f_ == nullptr) return false;
    if (at > 0x7FFFFFFFu) errno = EFBIG;
    const bool ok = at <= 0x7FFFFFFFu && std::fseek(f_, static_cast<long>(at), SEEK_SET) == 0 &&
                    (n == 0 || std::fwrite(bytes, 1, n, f_) == n);
    if (!ok) Failed();
    // A write the buffer held fails here when the disk is full.
    std::FILE* closing = f_;
    f_ = nullptr;
    if (std::fclose(closing) != 0) Failed();
    return ok && error_ == 0;
  }
  // kIoError "cannot write <what> (why)", why being the first failed call's
  // error.
  VnBase::Status WriteError(const std::string& what) const {
    return VnBase::Status::IoError("cannot write " + what + " (" +
                                   std::strerror(error_ != 0 ? error_ : EIO) + ")");
  }

 private:
  bool Failed() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    return false;
  }

  std::FILE* f_ = nullptr;
  int error_ = 0;
  uint64_t size_ = 0;
  Query::Internal::CharPostingsFormat::StampStream* stamp_ = nullptr;
};

}  // namespace Indexer

#endif  // VN_INDEXER_OUTPUT_FILE_H_
