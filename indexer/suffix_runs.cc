/*
 * Sorts more suffixes than memory should hold: each sorted part becomes a run file, and a binary
 * heap of readers, least record on top, merges them. Add is called once per part, then StartMerge,
 * then Next until it returns false. A record is a 2-byte length, the 16-bit units, a 4-byte name
 * id and a 1-byte position, in the machine's own byte order, as the files are read back by the
 * same object that wrote them and removed with it.
 */
#include "indexer/suffix_runs.h"

#include <cerrno>
#include <cstring>

using VnBase::Status;

namespace Indexer {
namespace {

constexpr size_t kReadBuffer = 1 << 16;

// kIoError "cannot <doing> <path> (why)"; `error` 0 when the system gave
// none (a file shorter than what was written to it).
Status RunFault(const char* doing, const std::string& path, int error) {
  return Status::IoError(std::string("cannot ") + doing + " " + path + " (" +
                         (error != 0 ? std::strerror(error) : "it ends inside a record") + ")");
}

}  // namespace

// Owns one open run and holds its current record only; the heap points to these objects without
// owning them.
struct SuffixRuns::Reader {
  std::string path;
  std::FILE* f = nullptr;
  std::vector<char16_t> suffix;
  uint32_t nameId = 0;
  uint32_t position = 0;
  ~Reader() {
    if (f != nullptr) std::fclose(f);
  }
  // Reads the next record; false at the end, `bad` on a short record or a
  // read that failed.
  bool Advance(bool& bad) {
    uint16_t length = 0;
    // Read as two items of one byte, so that a single stray byte gives 1 and counts as a short
    // record, while 0 is a clean end or a read error.
    const size_t got = std::fread(&length, 1, 2, f);
    if (got == 0) {
      bad = std::ferror(f) != 0;  // a read that failed is no end
      return false;
    }
    suffix.resize(length);
    uint8_t position8 = 0;
    if (got != 2 || std::fread(suffix.data(), 2, length, f) != length ||
        std::fread(&nameId, 4, 1, f) != 1 || std::fread(&position8, 1, 1, f) != 1) {
      bad = true;
      return false;
    }
    position = position8;
    return true;
  }
};

SuffixRuns::SuffixRuns(std::string pathPrefix) : prefix_(std::move(pathPrefix)) {}

SuffixRuns::~SuffixRuns() {
  // Closes the files first, since some systems refuse to remove an open one.
  readers_.clear();
  for (const std::string& p : paths_) std::remove(p.c_str());
}

Status SuffixRuns::Add(const MarkedSuffixes& t) {
  const std::string path = prefix_ + std::to_string(paths_.size());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return RunFault("create the sorted run", path, errno);
  // Listed as soon as it exists, so the destructor removes it even when the writing below fails.
  paths_.push_back(path);
  bool ok = true;
  int error = 0;  // of the first call that failed
  auto failed = [&ok, &error]() {
    // EIO stands in for an errno of 0, which RunFault would report as a file ending inside a
    // record.
    if (ok) error = errno != 0 ? errno : EIO;
    ok = false;
  };
  std::vector<char> buffer;
  buffer.reserve(kReadBuffer + 1024);
  // A suffix of 3 characters takes 2 + 6 + 4 + 1 = 13 bytes.
  for (uint32_t e : t.entries()) {
    const uint16_t length = static_cast<uint16_t>(t.Length(e));
    const uint32_t id = t.IdOf(MarkedSuffixes::NameOf(e));
    const uint8_t position = static_cast<uint8_t>(MarkedSuffixes::PositionOf(e));
    const char* p = reinterpret_cast<const char*>(&length);
    buffer.insert(buffer.end(), p, p + 2);
    p = reinterpret_cast<const char*>(t.Suffix(e));
    buffer.insert(buffer.end(), p, p + 2 * size_t{length});
    p = reinterpret_cast<const char*>(&id);
    buffer.insert(buffer.end(), p, p + 4);
    buffer.push_back(static_cast<char>(position));
    if (buffer.size() >= kReadBuffer) {
      if (ok && std::fwrite(buffer.data(), 1, buffer.size(), f) != buffer.size()) failed();
      buffer.clear();
    }
  }
  if (ok && std::fwrite(buffer.data(), 1, buffer.size(), f) != buffer.size()) failed();
  // What the stream still held is written at the close.
  if (std::fclose(f) != 0) failed();
  entries_ += t.entries().size();
  return ok ? Status() : RunFault("write the sorted run", path, error);
}

// Each run must already be in this order, or the merge comes out unsorted. A proper prefix goes
// first, "ab" before "abc"; equal suffixes go by name id, then position.
bool SuffixRuns::Less(const Reader& a, const Reader& b) const {
  const size_t n = std::min(a.suffix.size(), b.suffix.size());
  for (size_t i = 0; i < n; ++i) {
    if (a.suffix[i] != b.suffix[i]) return a.suffix[i] < b.suffix[i];
  }
  if (a.suffix.size() != b.suffix.size()) return a.suffix.size() < b.suffix.size();
  if (a.nameId != b.nameId) return a.nameId < b.nameId;
  return a.position < b.position;
}

void SuffixRuns::SiftDown(size_t i) {
  for (;;) {
    size_t least = i;
    const size_t l = 2 * i + 1, r = 2 * i + 2;
    if (l < heap_.size() && Less(*heap_[l], *heap_[least])) least = l;
    if (r < heap_.size() && Less(*heap_[r], *heap_[least])) least = r;
    if (least == i) return;
    std::swap(heap_[i], heap_[least]);
    i = least;
  }
}

Status SuffixRuns::StartMerge() {
  heap_.clear();
  readers_.clear();
  for (const std::string& p : paths_) {
    auto r = std::make_unique<Reader>();
    r->path = p;
    r->f = std::fopen(p.c_str(), "rb");
    if (r->f == nullptr) return RunFault("read back the sorted run", p, errno);
    std::setvbuf(r->f, nullptr, _IOFBF, kReadBuffer);
    bool bad = false;
    // An empty run never enters the heap.
    if (r->Advance(bad)) heap_.push_back(r.get());
    if (bad) return ReadFault(*r);
    // Moving the unique_ptr leaves the Reader where it is, so the pointer in the heap stays valid.
    readers_.push_back(std::move(r));
  }
  // Sifting from the last element up to the first makes the heap; with no readers the loop does
  // not run.
  for (size_t i = heap_.size(); i-- > 0;) SiftDown(i);
  last_ = nullptr;
  return Status();
}

Status SuffixRuns::ReadFault(const Reader& r) {
  return RunFault("read back the sorted run", r.path, std::ferror(r.f) ? errno : 0);
}

bool SuffixRuns::Next(MergedSuffix& out) {
  // The reader returned last is advanced only now, because the caller's `suffix` points into its
  // buffer. That pointer is therefore good only until the next call.
  if (last_ != nullptr) {
    bool bad = false;
    if (!last_->Advance(bad)) {
      if (bad) {
        failure_ = ReadFault(*last_);
        return false;
      }
      // A finished run gives its place to the last heap element; if it was the only one, the heap
      // becomes empty.
      heap_.front() = heap_.back();
      heap_.pop_back();
    }
    if (!heap_.empty()) SiftDown(0);
    last_ = nullptr;
  }
  if (heap_.empty()) return false;
  last_ = heap_.front();
  out.suffix = last_->suffix.data();
  out.length = static_cast<uint32_t>(last_->suffix.size());
  out.nameId = last_->nameId;
  out.position = last_->position;
  return true;
}

}  // namespace Indexer
