// A file the index writers append to, with one patch of its first bytes at
// the end (tables whose contents are known only after what follows them).
// Tracks the size as 64 bits so that writers can refuse a file of 4 GiB.
#ifndef VN_INDEXER_OUTPUT_FILE_H_
#define VN_INDEXER_OUTPUT_FILE_H_

#include <cstdint>
#include <cstdio>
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

  // Creates or truncates `path`; kIoError "cannot create <path>" when it
  // cannot. Append and PatchAndClose answer false, for the writer to say
  // which of its files could not be written.
  VnBase::Status Open(const std::string& path) {
    f_ = std::fopen(path.c_str(), "wb");
    return f_ != nullptr ? VnBase::Status() : VnBase::Status::IoError("cannot create " + path);
  }
  uint64_t size() const { return size_; }
  bool Append(const void* bytes, size_t n) {
    if (n == 0) return true;
    if (f_ == nullptr || std::fwrite(bytes, 1, n, f_) != n) return false;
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
    bool ok = at <= 0x7FFFFFFFu && std::fseek(f_, static_cast<long>(at), SEEK_SET) == 0 &&
              (n == 0 || std::fwrite(bytes, 1, n, f_) == n);
    std::FILE* closing = f_;
    f_ = nullptr;
    return std::fclose(closing) == 0 && ok;
  }

 private:
  std::FILE* f_ = nullptr;
  uint64_t size_ = 0;
  Query::Internal::CharPostingsFormat::StampStream* stamp_ = nullptr;
};

}  // namespace Indexer

#endif  // VN_INDEXER_OUTPUT_FILE_H_
