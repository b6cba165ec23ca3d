// Large-file interfaces on the 32-bit target: scratch offsets past 2 GB.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "indexer/string_table.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/block_cache.h"

namespace Indexer {
namespace {

// Marks a free slot. It cannot be a text's offset, because Add keeps offset + length + 1 within
// 0xFFFFFFFF.
constexpr uint32_t kEmpty = 0xFFFFFFFFu;
constexpr uint32_t kMostChunkBits = 20;  // 1 MB
constexpr uint32_t kLeastChunkBits = 12;
constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint32_t kCacheBits = 14;

uint64_t Step(uint64_t h, unsigned char c) { return (h ^ c) * 0x100000001b3ull; }
uint64_t Final(uint64_t h) { return h ^ (h >> 29); }
uint64_t Hash(const std::string& s) {
  uint64_t h = kOffsetBasis;
  for (char c : s) h = Step(h, static_cast<unsigned char>(c));
  return Final(h);
}
// The top byte of the hash. Slot numbers come from the low bits, so texts that meet while probing
// still mostly differ here.
uint8_t Tag(uint64_t h) { return static_cast<uint8_t>(h >> 56); }

bool WriteAll(int fd, uint64_t at, const char* p, size_t n) {
  while (n > 0) {
    // pwrite may take only part of the bytes, so the loop goes on from where it stopped.
    const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(at));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
    at += static_cast<uint64_t>(w);
  }
  return true;
}

}  // namespace

namespace {

// Chunks of 1 MB, smaller under a small limit (at least 16 of them fit
// it), so that a small table goes to its file too.
uint32_t ChunkBits(uint64_t memoryLimit) {
  // A limit of 8 MB gives 19 bits: 16 chunks of 1 MB pass it, 16 of 512 KB just fit. A limit of 0
  // means no limit and keeps 1 MB.
  uint32_t bits = kMostChunkBits;
  while (memoryLimit != 0 && bits > kLeastChunkBits && (uint64_t{16} << bits) > memoryLimit) --bits;
  return bits;
}

}  // namespace

StringTable::StringTable(uint64_t memoryLimit, std::string scratchDir)
    : memoryLimit_(memoryLimit),
      scratchDir_(std::move(scratchDir)),
      chunkBits_(ChunkBits(memoryLimit)),
      chunk_(uint64_t{1} << chunkBits_) {
  // The slot count must stay a power of two, as probing masks with size - 1.
  slots_.assign(1024, kEmpty);
  // The empty text takes offset 0, which is also what Add returns on failure.
  Add("");
}

StringTable::~StringTable() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns the offset of the text, storing it first if it is new. A text must hold no '\0' of its
// own, since rehashing ends it at the first one.
uint32_t StringTable::Add(const std::string& s) {
  if (failed_) return 0;
  const uint64_t h = Hash(s);
  const bool tagged = !tags_.empty();
  size_t i = h & (slots_.size() - 1);
  for (; slots_[i] != kEmpty; i = (i + 1) & (slots_.size() - 1)) {
    // A different tag proves a different text and spares a look at its bytes, which may be in the
    // scratch file.
    if (tagged && tags_[i] != Tag(h)) continue;
    const uint32_t at = slots_[i];
    if (Holds(at, s)) return at;
    // Holds also answers false when a read fails; probing on could store a text twice.
    if (failed_) return 0;
  }
  const uint64_t at = size_;
  // Refuses this text only: failed_ stays clear, so texts already held are still found.
  if (at > 0xFFFFFFFFull - s.size() - 1) {
    overflow_ = true;
    return 0;
  }
  const size_t chunksBefore = chunks_.size();
  Put(s.data(), s.size());
  Put("", 1);
  // Must precede Grow, which carries over the offsets in the old slots and leaves i stale.
  slots_[i] = static_cast<uint32_t>(at);
  if (tagged) tags_[i] = Tag(h);
  // Grows past three quarters full: of 1024 slots, the 769th text does it (3076 > 3072). Probe
  // loops need a free slot to end.
  const bool grow = ++count_ * 4 > slots_.size() * 3;
  if (grow) Grow();
  if (memoryLimit_ != 0 && (grow || chunks_.size() != chunksBefore) &&
      residentChunks_ * chunk_ + IndexBytes() > memoryLimit_) {
    Spill();
  }
  return failed_ ? 0 : static_cast<uint32_t>(at);
}

char StringTable::At(uint64_t i) const { return chunks_[i >> chunkBits_][i & (chunk_ - 1)]; }

// Whether `s` and its terminator are the bytes at `at`.
bool StringTable::Holds(uint64_t at, const std::string& s) {
  // The terminator would lie at at + s.size(), so that byte must already be stored.
  if (at + s.size() >= size_) return false;
  if (!Resident(at >> chunkBits_) || !Resident((at + s.size()) >> chunkBits_)) {
    return HoldsReadBack(at, s);
  }
  size_t done = 0;
  while (done < s.size()) {
    const uint64_t i = at + done;
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(chunk_ - (i & (chunk_ - 1)), s.size() - done));
    if (std::memcmp(&chunks_[i >> chunkBits_][i & (chunk_ - 1)], s.data() + done, n) != 0) {
      return false;
    }
    done += n;
  }
  return At(at + s.size()) == '\0';
}

// Holds for a text in the scratch file: the cache knows the whole text of
// an offset it holds.
bool StringTable::HoldsReadBack(uint64_t at, const std::string& s) {
  if (cache_.empty()) cache_.resize(size_t{1} << kCacheBits);
  Cached& c = cache_[static_cast<size_t>((at * 0x9E3779B97F4A7C15ull) >> (64 - kCacheBits))];
  // A cached offset settles the answer either way without a read.
  if (c.at == at) return c.text == s;
  readBack_.resize(s.size() + 1);
  if (!ReadBytes(at, s.size() + 1, &readBack_[0])) return false;
  if (readBack_.back() != '\0' || std::memcmp(readBack_.data(), s.data(), s.size()) != 0) {
    return false;
  }
  // Reached only after text and terminator matched, so `s` is the whole text at this offset.
  c.at = static_cast<uint32_t>(at);
  c.text = s;
  return true;
}

void StringTable::Put(const char* p, size_t n) {
  while (n > 0) {
    // With 4096-byte chunks and size_ at 4090, ten bytes go as six into this chunk and four into a
    // new one.
    if ((size_ & (chunk_ - 1)) == 0 && (size_ >> chunkBits_) == chunks_.size()) {
      chunks_.emplace_back(new char[chunk_]);
      ++residentChunks_;
    }
    const size_t within = static_cast<size_t>(size_ & (chunk_ - 1));
    const size_t take = std::min<size_t>(n, static_cast<size_t>(chunk_) - within);
    std::memcpy(chunks_.back().get() + within, p, take);
    p += take;
    n -= take;
    size_ += take;
  }
}

void StringTable::Grow() {
  // Tags exist once the table has spilled. Rehash then reads the chunks in order instead of
  // fetching each text by its offset.
  if (!tags_.empty()) {
    Rehash(slots_.size() * 2);
    return;
  }
  std::vector<uint32_t> old;
  old.swap(slots_);
  slots_.assign(old.size() * 2, kEmpty);
  for (uint32_t at : old) {
    if (at == kEmpty) continue;
    uint64_t h = kOffsetBasis;
    for (uint64_t i = at; At(i) != '\0'; ++i) h = Step(h, static_cast<unsigned char>(At(i)));
    size_t i = Final(h) & (slots_.size() - 1);
    while (slots_[i] != kEmpty) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = at;
  }
}

void StringTable::Rehash(size_t slotCount) {
  slots_.assign(slotCount, kEmpty);
  tags_.assign(slotCount, 0);
  std::vector<char> buffer;
  // Hash and start carry over from chunk to chunk, so a text that crosses a boundary is hashed
  // whole.
  uint64_t h = kOffsetBasis;
  uint64_t start = 0;
  for (uint64_t c = 0; c < chunks_.size(); ++c) {
    const char* p = chunks_[c].get();
    if (!Resident(c)) {
      // Leaves the index half built; ReadChunk has set failed_, so later Adds return before
      // probing.
      if (!ReadChunk(c, buffer)) return;
      p = buffer.data();
    }
    const uint64_t n = std::min(chunk_, size_ - c * chunk_);
    for (uint64_t k = 0; k < n; ++k) {
      const unsigned char ch = static_cast<unsigned char>(p[k]);
      if (ch != 0) {
        h = Step(h, ch);
        continue;
      }
      const uint64_t f = Final(h);
      size_t i = f & (slotCount - 1);
      while (slots_[i] != kEmpty) i = (i + 1) & (slotCount - 1);
      // Stored texts are distinct, so the first free slot will do without comparing.
      slots_[i] = static_cast<uint32_t>(start);
      tags_[i] = Tag(f);
      start = c * chunk_ + k + 1;
      h = kOffsetBasis;
    }
  }
}

// Past the limit: the latest full chunks go to the scratch file (the last
// one is being filled) until the rest fits; the first time, the index
// gets its tags.
void StringTable::Spill() {
  if (fd_ < 0) {
    std::string pattern = scratchDir_ + "/strings-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp fills in the X's, hence the writable copy. The name is unlinked at once, and the
    // space is freed when the descriptor closes.
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) {
      failed_ = true;
      return;
    }
    ::unlink(name.data());
    Rehash(slots_.size());
  }
  // The decrement in the condition makes the second-last chunk the first one tried. Put writes
  // into the last, which must stay in memory even if the limit is still passed.
  for (uint64_t c = chunks_.size() - 1;
       c-- > 0 && residentChunks_ * chunk_ + IndexBytes() > memoryLimit_;) {
    if (!Resident(c)) continue;
    // Each chunk keeps its table offset in the file, so ReadBytes can use one offset for both
    // places.
    if (!WriteAll(fd_, c * chunk_, chunks_[c].get(), chunk_)) {
      failed_ = true;
      return;
    }
    chunks_[c].reset();
    --residentChunks_;
    spilledBytes_ += chunk_;
  }
}

bool StringTable::ReadChunk(uint64_t chunk, std::vector<char>& out) const {
  out.resize(chunk_);
  // Only full chunks are spilled, so a short read is a failure.
  if (VnBase::ReadUpTo(fd_, chunk * chunk_, reinterpret_cast<uint8_t*>(out.data()), chunk_) !=
      static_cast<long>(chunk_)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool StringTable::ReadBytes(uint64_t at, size_t n, char* out) const {
  while (n > 0) {
    const uint64_t c = at >> chunkBits_;
    const size_t within = static_cast<size_t>(at & (chunk_ - 1));
    // Stops at the chunk's edge, because the next chunk may be in the other place.
    const size_t take = std::min<size_t>(n, static_cast<size_t>(chunk_) - within);
    if (Resident(c)) {
      std::memcpy(out, chunks_[c].get() + within, take);
    } else if (VnBase::ReadUpTo(fd_, at, reinterpret_cast<uint8_t*>(out), take) !=
               static_cast<long>(take)) {
      failed_ = true;
      return false;
    }
    out += take;
    n -= take;
    at += take;
  }
  return true;
}

// Passes the table on in offset order, the last piece cut to the bytes used. A piece may lie in
// the shared buffer, so it holds only until the next call.
bool StringTable::WriteTo(const PieceWriter& write) const {
  std::vector<char> buffer;
  for (uint64_t c = 0; c < chunks_.size(); ++c) {
    const uint64_t n = std::min(chunk_, size_ - c * chunk_);
    const char* p = chunks_[c].get();
    if (!Resident(c)) {
      if (!ReadChunk(c, buffer)) return false;
      p = buffer.data();
    }
    if (!write(c * chunk_, p, static_cast<size_t>(n))) return false;
  }
  return true;
}

}  // namespace Indexer
