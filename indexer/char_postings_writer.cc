// Large-file interfaces on the 32-bit target: files and offsets past 2 GB.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "indexer/char_postings_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "indexer/file_encoding.h"
#include "keyword/keyword.h"
#include "keyword/keyword_generator_config.h"
#include "sfx/char_postings_format.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace fmt = Query::Internal::CharPostingsFormat;
namespace sx = Query::Internal::SuffixIndexFormat;

constexpr uint32_t kUnitCount = 0x10000;

Status TooLarge(uint64_t bytes) {
  return Status::LimitExceeded("postings file would reach " + std::to_string(bytes) +
                               " bytes, more than the " + std::to_string(kMaxFileSize) +
                               " a file may hold");
}

// The names of `in`, sorted and freed of repeats; refused when one is out
// of range.
Status SortedNames(const CharPostingsInput& in, std::vector<uint32_t>& ids) {
  ids = in.nameIds;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (!ids.empty() && ids.back() > sx::kMaxNameId) {
    return Status::InvalidArgument("name id " + std::to_string(ids.back()) + " is 2^24 or more");
  }
  if (!ids.empty() && ids.back() >= in.nameCount) {
    return Status::InvalidArgument("name id " + std::to_string(ids.back()) +
                                   " is not below the name count " + std::to_string(in.nameCount));
  }
  return Status();
}

// Calls f(unit, posting) for every position of the names' texts, in name
// and position order; ok when every position is marked and the file's
// limit holds. `count` counts the names into the totals.
template <typename F>
Status ForEachPosition(const std::vector<uint32_t>& ids, Query::Internal::KeywordGenerator& g,
                       Query::Internal::AttributeSource& source, bool count,
                       CharPostingsResult& result, F f) {
  Query::Internal::Keyword keyword;
  uint64_t postings = 0;
  for (uint32_t id : ids) {
    if (g.Generate(source, id, keyword, true) != 0) {
      if (count) ++result.totals.namesSkipped;
      continue;
    }
    if (count) ++result.totals.names;
    const uint32_t length = std::min(keyword.length, Query::Internal::kKeywordCapacity);
    for (uint32_t p = 0; p < length; ++p) {
      if (keyword.suffixStart[p] == 0) {
        return Status::Unsupported("position " + std::to_string(p) + " of name " +
                                   std::to_string(id) + "'s text is not marked as a suffix start");
      }
    }
    const uint64_t bytes = fmt::kHeaderSize + uint64_t{fmt::kPostingSize} * (postings + length);
    if (bytes > kMaxFileSize) return TooLarge(bytes);
    postings += length;
    for (uint32_t p = 0; p < length; ++p) f(keyword.text[p], sx::EntryValue(id, p));
  }
  return Status();
}

// Where the file goes: Begin with the header and the character table,
// then every posting at its index among the postings.
class PostingSink {
 public:
  virtual ~PostingSink() = default;
  virtual Status Begin(const std::string& head, uint64_t postings) = 0;
  virtual void Put(uint16_t unit, uint32_t index, uint32_t posting) = 0;
  virtual Status End() = 0;
};

class MemorySink : public PostingSink {
 public:
  explicit MemorySink(std::string& bytes) : bytes_(bytes) {}
  Status Begin(const std::string& head, uint64_t postings) override {
    bytes_.reserve(static_cast<size_t>(head.size() + fmt::kPostingSize * postings));
    bytes_ = head;
    bytes_.resize(static_cast<size_t>(head.size() + fmt::kPostingSize * postings));
    at_ = head.size();
    return Status();
  }
  void Put(uint16_t, uint32_t index, uint32_t posting) override {
    char* p = &bytes_[at_ + size_t{fmt::kPostingSize} * index];
    for (int b = 0; b < 4; ++b) p[b] = static_cast<char>(posting >> (8 * b));
  }
  Status End() override { return Status(); }

 private:
  std::string& bytes_;
  size_t at_ = 0;
};

// Straight to the file: each unit's postings gather in a small buffer of
// their own, written at the unit's place when full, so that memory is a
// buffer per unit used instead of the whole file.
class FileSink : public PostingSink {
 public:
  explicit FileSink(const std::string& path) : path_(path) {}
  ~FileSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  Status Begin(const std::string& head, uint64_t) override {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd_ < 0)
      return Status::IoError("cannot create " + path_ + " (" + std::strerror(errno) + ")");
    at_ = head.size();
    WriteAt(0, head.data(), head.size());
    buffers_.resize(kUnitCount);
    return Status();
  }
  void Put(uint16_t unit, uint32_t index, uint32_t posting) override {
    Buffer& b = buffers_[unit];
    if (b.bytes.empty()) {
      b.first = index;
      b.bytes.reserve(kBufferBytes);
    }
    for (int k = 0; k < 4; ++k) b.bytes.push_back(static_cast<char>(posting >> (8 * k)));
    if (b.bytes.size() >= kBufferBytes) Flush(b);
  }
  Status End() override {
    for (Buffer& b : buffers_) Flush(b);
    if (::close(fd_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    fd_ = -1;
    if (error_ != 0)
      return Status::IoError("cannot write " + path_ + " (" + std::strerror(error_) + ")");
    return Status();
  }

 private:
  static constexpr size_t kBufferBytes = 4096;
  struct Buffer {
    uint32_t first = 0;  // index of its first posting
    std::string bytes;
  };
  void Flush(Buffer& b) {
    if (b.bytes.empty()) return;
    WriteAt(at_ + uint64_t{fmt::kPostingSize} * b.first, b.bytes.data(), b.bytes.size());
    b.bytes.clear();
  }
  void WriteAt(uint64_t offset, const char* p, size_t n) {
    while (error_ == 0 && n > 0) {
      const ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error_ = w < 0 ? errno : EIO;
        break;
      }
      p += w;
      n -= static_cast<size_t>(w);
      offset += static_cast<uint64_t>(w);
    }
  }

  std::string path_;
  int fd_ = -1;
  uint64_t at_ = 0;
  int error_ = 0;  // of the first write that failed
  std::vector<Buffer> buffers_;
};

// Two passes over the texts: the first counts each unit's postings (and
// refuses what does not fit), the second puts each posting in its place
// (from what the first kept, when it all fit the input's memory):
// grouped by unit, each group in name and position order, so each run
// ascends.
Status Encode(const CharPostingsInput& in, Query::Internal::AttributeSource& source,
              PostingSink& sink, CharPostingsResult& result) {
  if (in.nameCount > sx::kMaxNameId + 1) {
    return Status::LimitExceeded("name count " + std::to_string(in.nameCount) +
                                 " is more than 2^24");
  }
  Status status;
  Query::Internal::KeywordGeneratorConfig registry;
  Query::Internal::KeywordGenerator* generator =
      ConfiguredGenerator(registry, in.generator, &status);
  if (generator == nullptr) return status;
  std::vector<uint32_t> ids;
  VN_RETURN_IF_FAILED(SortedNames(in, ids));
  std::vector<uint32_t> first(kUnitCount + 1, 0);
  uint64_t postings = 0;
  // The postings are kept from the first pass while they fit the input's
  // memory (6 bytes each); past it they are dropped and the second pass
  // makes them again.
  std::vector<uint32_t> heldPostings;
  std::vector<char16_t> heldUnits;
  bool holding = true;
  VN_RETURN_IF_FAILED(
      ForEachPosition(ids, *generator, source, true, result, [&](char16_t u, uint32_t posting) {
        ++first[u + 1u];
        ++postings;
        if (!holding) return;
        if (in.memoryLimit != 0 && postings * 6 > in.memoryLimit) {
          holding = false;
          std::vector<uint32_t>().swap(heldPostings);
          std::vector<char16_t>().swap(heldUnits);
          return;
        }
        heldPostings.push_back(posting);
        heldUnits.push_back(u);
      }));
  uint32_t units = 0;
  for (uint32_t u = 0; u < kUnitCount; ++u) {
    units += first[u + 1] != 0;
    first[u + 1] += first[u];
  }
  const uint64_t tableBytes = uint64_t{fmt::kCharacterRecordSize} * units;
  const uint64_t size = fmt::kHeaderSize + tableBytes + uint64_t{fmt::kPostingSize} * postings;
  if (size > kMaxFileSize) return TooLarge(size);
  const uint32_t postingsOffset = static_cast<uint32_t>(fmt::kHeaderSize + tableBytes);

  std::string b;
  b.append(fmt::kMagic, sizeof fmt::kMagic);
  AppendU32(b, fmt::kVersion);
  AppendU64(b, in.suffixIndexSize);
  AppendU64(b, in.suffixIndexStamp);
  AppendU32(b, in.nameCount);
  AppendU32(b, units);
  AppendU32(b, fmt::kHeaderSize);
  AppendU32(b, postingsOffset);
  AppendU64(b, 0);
  for (uint32_t u = 0; u < kUnitCount; ++u) {
    if (first[u + 1] == first[u]) continue;
    AppendU16(b, static_cast<uint16_t>(u));
    AppendU16(b, 0);
    AppendU32(b, first[u]);
    AppendU32(b, first[u + 1] - first[u]);
  }
  VN_RETURN_IF_FAILED(sink.Begin(b, postings));
  std::vector<uint32_t>& next = first;  // the next index of each unit's run
  if (holding) {
    for (size_t i = 0; i < heldPostings.size(); ++i) {
      sink.Put(static_cast<uint16_t>(heldUnits[i]), next[heldUnits[i]]++, heldPostings[i]);
    }
    VN_RETURN_IF_FAILED(sink.End());
    result.totals.units = units;
    result.totals.postings = postings;
    return Status();
  }
  uint64_t placed = 0;
  CharPostingsResult again;
  VN_RETURN_IF_FAILED(
      ForEachPosition(ids, *generator, source, false, again, [&](char16_t u, uint32_t posting) {
        // The texts come again as they came.
        if (++placed > postings || next[u] >= first[u + 1u]) return;
        sink.Put(static_cast<uint16_t>(u), next[u]++, posting);
      }));
  if (placed != postings) {
    return Status::Corrupt("the names' texts changed between the two passes");
  }
  VN_RETURN_IF_FAILED(sink.End());
  result.totals.units = units;
  result.totals.postings = postings;
  return Status();
}

}  // namespace

bool EncodeCharPostings(const CharPostingsInput& input, Query::Internal::AttributeSource& source,
                        std::string* out, CharPostingsResult* result) {
  CharPostingsResult r;
  std::string bytes;
  MemorySink sink(bytes);
  r.status = OutOfMemoryAsStatus([&] { return Encode(input, source, sink, r); });
  const bool ok = r.status.ok();
  if (ok) out->swap(bytes);
  if (result != nullptr) *result = std::move(r);
  return ok;
}

CharPostingsResult WriteCharPostings(const std::string& path, const CharPostingsInput& input,
                                     Query::Internal::AttributeSource& source) {
  CharPostingsResult r;
  FileSink sink(path);
  r.status = OutOfMemoryAsStatus([&] { return Encode(input, source, sink, r); });
  if (!r.status.ok()) return r;
  struct stat st;
  r.bytes = ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return r;
}

}  // namespace Indexer
