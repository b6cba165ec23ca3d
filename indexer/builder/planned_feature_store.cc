/*
 * Packs features into byte records inside blocks and reads them back from memory or from a scratch
 * file. Add builds a record and answers a reference made of block number and offset; Get turns
 * that into a view, going through the calling thread's read window once the block has been written
 * out. Spilling keeps a block's number and changes only where its bytes lie, so references outlive
 * it. Reorder is different: it lays out new blocks in a second file and rewrites the references
 * through its callback.
 */
#include "indexer/builder/planned_feature_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/parallel_tasks.h"
#include "indexer/file_encoding.h"

namespace Indexer {
namespace {

// The length must fit its field, up to 255 in one byte or 65535 in two; nothing here checks it.
void PutLength(std::string& out, size_t n, int bytes) {
  const uint16_t v = static_cast<uint16_t>(n);
  if (bytes == 1) {
    out.push_back(static_cast<char>(v));
  } else {
    AppendU16(out, v);
  }
}

void PutText(std::string& out, const std::string& s, int lengthBytes) {
  PutLength(out, s.size(), lengthBytes);
  out += s;
}

uint32_t GetU16(const char* p) {
  return Query::Utility::DecodeU16(reinterpret_cast<const uint8_t*>(p));
}

// What a record that cannot be read stands for: no name, attribute or
// point (the store says it failed).
const char kEmptyRecord[6] = {0, 0, 0, 0, 0, 0};

// The read window of one thread: the last bytes it read of a scratch
// file, which answer the records inside them again.
constexpr size_t kSmallRead = 4u << 10;
constexpr size_t kLargeRead = 256u << 10;
struct Window {
  uint64_t serial = 0;  // of the file; 0: none
  uint64_t at = 0;
  size_t length = 0;
  size_t readSize = kSmallRead;
  std::vector<char> bytes;
};
// One window serves every store a thread reads, so the file's serial must match before its bytes
// are used, and a read from another file replaces it.
thread_local Window tWindow;

// The record at `offset` of `file`, in the thread's window.
const char* Fetch(const ScratchFile& file, uint64_t offset) {
  Window& w = tWindow;
  const bool same = w.serial == file.serial();
  if (same && offset >= w.at && offset < w.at + w.length) {
    const size_t within = static_cast<size_t>(offset - w.at);
    const size_t size = PlannedRecord::SizeOf(w.bytes.data() + within, w.length - within);
    // A record that begins in the window but ends beyond it is read afresh from its own start, so
    // that callers get it in one piece.
    if (size != 0 && size <= w.length - within) return w.bytes.data() + within;
  }
  // Reads going forward from the window take ever more at once; any other
  // read takes little.
  const bool forward = same && offset >= w.at && offset <= w.at + w.length + kLargeRead;
  // A lone read takes 4 KB; reads going forward after it take 8, 16, 32 and so on up to 256 KB.
  size_t want = forward ? std::min(w.readSize * 2, kLargeRead) : kSmallRead;
  w.readSize = want;
  for (;;) {
    if (w.bytes.size() < want) w.bytes.resize(want);
    const long n = file.Read(offset, w.bytes.data(), want);
    if (n <= 0) break;
    w.serial = file.serial();
    w.at = offset;
    w.length = static_cast<size_t>(n);
    const size_t size = PlannedRecord::SizeOf(w.bytes.data(), w.length);
    if (size != 0 && size <= w.length) return w.bytes.data();
    if (w.length < want) break;  // the file ends inside the record
    // Size is 0 while the lengths are still cut off, hence the doubling. Once known it may be
    // larger: with 4096 bytes read and a size of 10000, the next try asks for 10000, not 8192.
    want = std::max(want * 2, size);
  }
  file.MarkFailed();
  // The buffer may hold part of a record, so the window is disowned before the next lookup.
  w.serial = 0;
  return kEmptyRecord;
}

}  // namespace

// Walks the length fields only, so the answer can exceed what is at hand. A 2-byte name, one
// attribute of 1, 4 and 3 bytes and one point give 4 + 4 + 2 + 5 + 5 + 16 = 36, known as soon as
// 17 bytes are there.
size_t PlannedRecord::SizeOf(const char* p, size_t available) {
  size_t at = 0;
  auto has = [&](size_t n) { return at + n <= available; };
  if (!has(2)) return 0;
  at += 2 + GetU16(p);
  if (!has(4)) return 0;
  const uint32_t attributes = GetU16(p + at);
  const uint32_t points = GetU16(p + at + 2);
  at += 4;
  for (uint32_t i = 0; i < attributes; ++i) {
    if (!has(1)) return 0;
    at += 1 + static_cast<unsigned char>(p[at]);
    if (!has(1)) return 0;
    at += 1 + static_cast<unsigned char>(p[at]);
    if (!has(2)) return 0;
    at += 2 + GetU16(p + at);
  }
  return at + 16 * size_t{points};
}

PlannedRecord::PlannedRecord(const char* p) {
  p = Next(p, 2, name_);
  attributeCount_ = GetU16(p);
  pointCount_ = GetU16(p + 2);
  attributes_ = p + 4;
  const char* q = attributes_;
  std::string_view skip;
  // The points have no stored offset; they begin where the last attribute ends, so all attributes
  // are stepped over once here.
  for (uint32_t i = 0; i < attributeCount_; ++i) {
    q = Next(Next(Next(q, 1, skip), 1, skip), 2, skip);
  }
  points_ = q;
}

const char* PlannedRecord::Next(const char* p, int lengthBytes, std::string_view& out) {
  // Without the unsigned cast a length above 127 could turn negative where char is signed.
  const uint32_t n = lengthBytes == 1 ? static_cast<unsigned char>(*p) : GetU16(p);
  out = std::string_view(p + lengthBytes, n);
  return p + lengthBytes + n;
}

tagLonLat PlannedRecord::Point(uint32_t i) const {
  tagLonLat t;
  // Texts of any length precede the points, so the doubles may be unaligned and are copied
  // bytewise.
  std::memcpy(&t.lon, points_ + 16 * i, 8);
  std::memcpy(&t.lat, points_ + 16 * i + 8, 8);
  return t;
}

MapDataFeature PlannedRecord::ToMapData(uint8_t group, uint8_t cls) const {
  MapDataFeature f;
  f.name = std::string(name_);
  f.group = group;
  f.cls = cls;
  f.attributes.reserve(attributeCount_);
  ForEachAttribute([&f](const Attribute& a) {
    f.attributes.push_back({std::string(a.kind), std::string(a.code), std::string(a.value)});
    return true;
  });
  f.points.reserve(pointCount_);
  for (uint32_t i = 0; i < pointCount_; ++i) f.points.push_back(Point(i));
  return f;
}

PlannedFeatureStore::PlannedFeatureStore() = default;
PlannedFeatureStore::~PlannedFeatureStore() = default;
PlannedFeatureStore::PlannedFeatureStore(PlannedFeatureStore&&) noexcept = default;
PlannedFeatureStore& PlannedFeatureStore::operator=(PlannedFeatureStore&&) noexcept = default;

uint64_t PlannedFeatureStore::Add(const MapDataFeature& f) {
  std::string r;
  PutText(r, f.name, 2);
  PutLength(r, f.attributes.size(), 2);
  PutLength(r, f.points.size(), 2);
  for (const MapDataAttribute& a : f.attributes) {
    PutText(r, a.kind, 1);
    PutText(r, a.code, 1);
    PutText(r, a.value, 2);
  }
  for (const tagLonLat& p : f.points) {
    r.append(reinterpret_cast<const char*>(&p.lon), 8);
    r.append(reinterpret_cast<const char*>(&p.lat), 8);
  }
  // A record does not straddle blocks. With 65500 bytes used, one of 100 opens a new block; the
  // initial used_ of kBlockSize makes the first record do so as well.
  if (uint64_t{used_} + r.size() > kBlockSize) {
    // A record larger than a block gets a block of its own size.
    const size_t size = r.size() > kBlockSize ? r.size() : kBlockSize;
    blocks_.emplace_back(new char[size]);
    fileAt_.push_back(0);
    lengths_.push_back(0);
    // Counts the memory allocated, not the bytes used, since the limit is on memory.
    held_ += size;
    used_ = 0;
  }
  // Block 3, offset 200 becomes 3 * 2^32 + 200.
  const uint64_t reference = uint64_t{blocks_.size() - 1} << 32 | used_;
  std::memcpy(blocks_.back().get() + used_, r.data(), r.size());
  used_ += static_cast<uint32_t>(r.size());
  lengths_.back() = used_;
  return reference;
}

PlannedRecord PlannedFeatureStore::Get(uint64_t reference) const {
  const size_t block = static_cast<size_t>(reference >> 32);
  const uint32_t within = static_cast<uint32_t>(reference);
  if (blocks_[block] != nullptr) return PlannedRecord(blocks_[block].get() + within);
  return PlannedRecord(Fetch(*file_, fileAt_[block] + within));
}

uint64_t PlannedFeatureStore::Append(PlannedFeatureStore&& later) {
  // Adding this raises only the block number: behind 5 blocks, a reference to block 2, offset 40
  // becomes block 7, offset 40. The later store must still hold its blocks in memory, as its file
  // is not taken over.
  const uint64_t shift = uint64_t{blocks_.size()} << 32;
  for (size_t b = 0; b < later.blocks_.size(); ++b) {
    blocks_.push_back(std::move(later.blocks_[b]));
    fileAt_.push_back(0);
    lengths_.push_back(later.lengths_[b]);
  }
  held_ += later.held_;
  later.blocks_.clear();
  later.fileAt_.clear();
  later.lengths_.clear();
  later.held_ = 0;
  // The last block is the later one's; a fresh block comes next.
  used_ = kBlockSize;
  later.used_ = kBlockSize;
  SpillIfOver();
  return shift;
}

void PlannedFeatureStore::SpillBeyond(uint64_t limit, ScratchFileMaker maker,
                                      VnBase::ThreadBudget* threads) {
  limit_ = limit;
  maker_ = std::move(maker);
  threads_ = threads;
  SpillIfOver();
}

void PlannedFeatureStore::SpillIfOver() {
  if (held_ > limit_) Spill();
}

void PlannedFeatureStore::SpillAll() {
  if (file_ != nullptr) Spill();
}

void PlannedFeatureStore::Spill() {
  if (held_ == 0 || !fault_.empty()) return;
  if (file_ == nullptr) {
    if (!maker_ || (file_ = maker_()) == nullptr) {
      limit_ = UINT64_MAX;  // no file: kept in memory, as without a limit
      return;
    }
  }
  for (size_t b = 0; b < blocks_.size(); ++b) {
    if (blocks_[b] == nullptr) continue;
    // Taken before the append, while the file's size is still the place where this block will
    // start.
    fileAt_[b] = file_->size();
    file_->Append(blocks_[b].get(), lengths_[b]);
    spilled_ += lengths_[b];
    blocks_[b].reset();
  }
  held_ = 0;
  used_ = kBlockSize;  // the next record starts a block in memory
  // A fault set here stops further spills, so blocks filled later stay in memory.
  if (!file_->Flush()) fault_ = file_->Fault();
}

void PlannedFeatureStore::Reorder(uint64_t count, const std::function<uint64_t&(uint64_t)>& at) {
  if (file_ == nullptr || failed()) return;
  // Everything must be on file first, because the gathering below reads by file position alone.
  SpillAll();
  // Cleared so that an older error is not reported as the reason; EIO stands in when the maker
  // sets none.
  errno = 0;
  std::unique_ptr<ScratchFile> out = maker_ ? maker_() : nullptr;
  if (out == nullptr) {
    fault_ = std::string("cannot create another (") + std::strerror(errno != 0 ? errno : EIO) + ")";
    return;
  }
  // Chunks of records gathered on spare threads (each read is a lone one,
  // the old order being another), then written in turn.
  constexpr uint64_t kChunk = 16384;
  constexpr uint32_t kChunksAtOnce = 16;
  // Rounded up: 40000 records make 3 chunks, the last of 7232. At most 16 chunks are held at once,
  // which bounds the memory.
  const uint64_t chunks = (count + kChunk - 1) / kChunk;
  std::vector<std::string> gathered(kChunksAtOnce);
  std::vector<uint64_t> fileAt;
  std::vector<uint32_t> lengths;
  uint32_t used = kBlockSize;
  for (uint64_t first = 0; first < chunks; first += kChunksAtOnce) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kChunksAtOnce, chunks - first));
    // Each task fills only its own string and just reads the references, so the callback must bear
    // calls from several threads. References are rewritten only in the serial loop below.
    VnBase::ParallelFor(threads_, n, [&](uint32_t k) {
      std::string& bytes = gathered[k];
      bytes.clear();
      const uint64_t from = (first + k) * kChunk;
      for (uint64_t i = from; i < std::min(count, from + kChunk); ++i) {
        const uint64_t reference = at(i);
        const size_t block = static_cast<size_t>(reference >> 32);
        const char* record = Fetch(*file_, fileAt_[block] + static_cast<uint32_t>(reference));
        // Fetch hands out whole records, so no bound on the bytes is needed.
        bytes.append(record, PlannedRecord::SizeOf(record, SIZE_MAX));
      }
    });
    for (uint32_t k = 0; k < n; ++k) {
      const std::string& bytes = gathered[k];
      const uint64_t from = (first + k) * kChunk;
      size_t offset = 0;
      for (uint64_t i = from; i < std::min(count, from + kChunk); ++i) {
        const size_t size = PlannedRecord::SizeOf(bytes.data() + offset, bytes.size() - offset);
        // Blocks as Add lays them out, so that references keep their form.
        if (uint64_t{used} + size > kBlockSize) {
          // The chunk is not appended yet, so its offset is added to the file's size. A block may
          // run on into the next chunk, as chunks lie back to back.
          fileAt.push_back(out->size() + offset);
          lengths.push_back(0);
          used = 0;
        }
        at(i) = uint64_t{fileAt.size() - 1} << 32 | used;
        used += static_cast<uint32_t>(size);
        lengths.back() = used;
        offset += size;
      }
      out->Append(bytes.data(), bytes.size());
      spilled_ += bytes.size();
    }
  }
  // Asked before the old file is replaced, since its fault goes with it.
  if (file_->failed()) {
    fault_ = file_->Fault();
  } else if (!out->Flush()) {
    fault_ = out->Fault();
  }
  file_ = std::move(out);
  blocks_.clear();
  // Null blocks send every Get to the new file.
  blocks_.resize(fileAt.size());
  fileAt_.swap(fileAt);
  lengths_.swap(lengths);
  used_ = kBlockSize;
}

uint64_t PlannedFeatureStore::bytes() const {
  uint64_t total = 0;
  for (uint32_t n : lengths_) total += n;
  return total;
}

}  // namespace Indexer
