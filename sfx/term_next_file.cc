/*
 * Looks up stored follower lists for short keywords, in a file of their own or in a section of a
 * larger one. Open and OpenSection close what was open, match the file to the suffix index and
 * pass the header to Take, which checks the layout and loads the span bounds. A search turns its
 * allowed ranges into span numbers with SpansOf and hands them to Answer, which locates the
 * keyword's record through Find and merges the lists of those spans. Stored offsets count from
 * base_, which is added at each read.
 */
#include "sfx/term_next_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mapdata/little_endian.h"
#include "sfx/suffix_index_stamp.h"
#include "sfx/term_next_format.h"

using VnBase::Status;

namespace Query {
namespace Internal {
namespace {

namespace fmt = TermNextFormat;

// The keyword table's key: the units high byte first, so that bytes
// compare as the units do.
void KeyOf(const char16_t* units, uint32_t n, uint8_t* key) {
  // Short keywords are padded with zero units, so they sort before longer ones that begin with
  // them. Units past kMaxKeywordUnits would be dropped; Answer turns such lengths away first.
  for (uint32_t i = 0; i < fmt::kMaxKeywordUnits; ++i) {
    const char16_t u = i < n ? units[i] : 0;
    key[2 * i] = static_cast<uint8_t>(u >> 8);
    key[2 * i + 1] = static_cast<uint8_t>(u & 0xFF);
  }
}

uint64_t DecodeU64(const uint8_t* p) {
  return Utility::DecodeU32(p) | uint64_t{Utility::DecodeU32(p + 4)} << 32;
}

// Entries store each unit low byte first, so the bytes are swapped before memcmp. Unswapped,
// 0x0100 (00 01) would sort before 0x00FF (FF 00).
void KeyOfEntry(const uint8_t* entry, uint8_t* key) {
  for (uint32_t i = 0; i < fmt::kMaxKeywordUnits; ++i) {
    key[2 * i] = entry[2 * i + 1];
    key[2 * i + 1] = entry[2 * i];
  }
}

}  // namespace

void TermNextFile::Close() {
  file_.Close();
  open_ = false;
  bounds_.clear();
  nameCount_ = threshold_ = maxLength_ = keywordCount_ = keywordTable_ = recordsOffset_ = 0;
  // Open does not set base_ itself, so it depends on this reset to read from the file's start
  // after an earlier OpenSection.
  base_ = size_ = 0;
}

Status TermNextFile::Open(const char* path, Utility::FileDataReader& suffixIndex, int64_t names) {
  Close();
  uint8_t h[fmt::kHeaderSize];
  Status status = OpenWrittenFor(path, fmt::kMagic, fmt::kVersion, suffixIndex, file_, h, sizeof h);
  if (!status.ok()) return status;
  size_ = file_.Size();
  return Take(path, h, names);
}

Status TermNextFile::OpenSection(const char* path, Utility::FileDataReader& suffixIndex,
                                 int64_t names, uint32_t base, uint32_t length) {
  Close();
  Status status = file_.OpenThroughCache(path);
  if (!status.ok()) return status;
  auto fail = [&](uint64_t at, const std::string& message) {
    Close();
    return Status::CorruptAt(path, at, message);
  };
  // Added in 64 bits, since base and length together may pass 2^32.
  if (uint64_t{base} + length > file_.Size() || length < fmt::kHeaderSize)
    return fail(base, "term followers section outside the file");
  // OpenWrittenFor reads its header at byte 0, so a section at `base` has its magic, version, size
  // and stamp compared here instead.
  uint8_t h[fmt::kHeaderSize];
  if (!file_.Read(base, h, sizeof h)) return fail(base, "term followers header cannot be read");
  uint64_t size = 0, stamp = 0;
  if (std::memcmp(h + fmt::kMagicOffset, fmt::kMagic, sizeof fmt::kMagic) != 0)
    return fail(base, "no term followers magic");
  if (Utility::DecodeU32(h + fmt::kVersionOffset) != fmt::kVersion) {
    Close();
    return Status::Unsupported(std::string(path) + ": term followers version " +
                               std::to_string(Utility::DecodeU32(h + fmt::kVersionOffset)));
  }
  if (!SuffixIndexStamp(suffixIndex, size, stamp) ||
      DecodeU64(h + fmt::kSuffixIndexSizeOffset) != size ||
      DecodeU64(h + fmt::kSuffixIndexStampOffset) != stamp)
    return fail(base + fmt::kSuffixIndexSizeOffset, "written for another suffix index");
  // Take reads through base_ and checks against size_, so both must be set before it runs.
  base_ = base;
  size_ = length;
  return Take(path, h, names);
}

Status TermNextFile::Take(const char* path, const uint8_t* h, int64_t names) {
  auto fail = [&](uint32_t at, const std::string& message) {
    // Worked out before Close, which sets base_ to 0: a fault at 8 in a section at 1000 is
    // reported at 1008.
    const uint64_t where = uint64_t{base_} + at;
    Close();
    return Status::CorruptAt(path, where, message);
  };
  nameCount_ = Utility::DecodeU32(h + fmt::kNameCountOffset);
  threshold_ = Utility::DecodeU32(h + fmt::kThresholdOffset);
  maxLength_ = Utility::DecodeU32(h + fmt::kMaxLengthOffset);
  const uint32_t spans = Utility::DecodeU32(h + fmt::kSpanCountOffset);
  keywordCount_ = Utility::DecodeU32(h + fmt::kKeywordCountOffset);
  const uint32_t spanTable = Utility::DecodeU32(h + fmt::kSpanTableOffsetOffset);
  keywordTable_ = Utility::DecodeU32(h + fmt::kKeywordTableOffsetOffset);
  recordsOffset_ = Utility::DecodeU32(h + fmt::kRecordsOffsetOffset);
  if (Utility::DecodeU32(h + fmt::kZeroOffset) != 0 ||
      Utility::DecodeU32(h + fmt::kZeroOffset + 4) != 0)
    return fail(fmt::kZeroOffset, "reserved header bytes are not zero");
  // A negative `names` means the count is not known, and the comparison is skipped.
  if (names >= 0 && nameCount_ != names)
    return fail(fmt::kNameCountOffset,
                std::to_string(nameCount_) + " names, the search has " + std::to_string(names));
  if (maxLength_ < 1 || maxLength_ > fmt::kMaxKeywordUnits)
    return fail(fmt::kMaxLengthOffset, "keywords of " + std::to_string(maxLength_) + " units");
  if (spans < 1 || spans > fmt::kMaxSpans)
    return fail(fmt::kSpanCountOffset, std::to_string(spans) + " spans");
  if (spanTable != fmt::kHeaderSize)
    return fail(fmt::kSpanTableOffsetOffset, "span table not right after the header");
  // There is one bound more than there are spans: 3 spans take 4 bounds, or 16 bytes.
  if (keywordTable_ != spanTable + 4 * (spans + 1))
    return fail(fmt::kKeywordTableOffsetOffset, "keyword table not right after the span table");
  // Computed in 64 bits so that a huge keyword count cannot wrap. Equality with the 32-bit
  // recordsOffset_ then shows that table offsets computed later in 32 bits do not wrap either.
  const uint64_t tableEnd = keywordTable_ + uint64_t{fmt::kKeywordEntrySize} * keywordCount_;
  if (recordsOffset_ != tableEnd)
    return fail(fmt::kRecordsOffsetOffset, "records not right after the keyword table");
  if (recordsOffset_ > size_)
    return fail(fmt::kRecordsOffsetOffset, "records begin past the end of the file");
  std::vector<uint8_t> table(4 * (spans + 1));
  if (!file_.Read(base_ + spanTable, table.data(), static_cast<uint32_t>(table.size())))
    return fail(spanTable, "span table cannot be read");
  bounds_.resize(spans + 1);
  // Equal neighbours are allowed and mark an empty span: bounds 0, 10, 10, 25 describe three
  // spans, the second without names.
  for (uint32_t s = 0; s <= spans; ++s) {
    bounds_[s] = Utility::DecodeU32(table.data() + 4 * s);
    if (s > 0 && bounds_[s] < bounds_[s - 1]) return fail(spanTable + 4 * s, "span bounds descend");
  }
  if (bounds_.front() != 0 || bounds_.back() != nameCount_)
    return fail(spanTable, "spans do not cover the names");
  // The records run to the end of the file: a cut or grown file is refused.
  uint64_t end = recordsOffset_;
  // The last table entry must describe the last record. With no keywords, `end` stays at
  // recordsOffset_ and the file has to stop right after its table.
  if (keywordCount_ > 0) {
    uint8_t last[fmt::kKeywordEntrySize];
    const uint32_t at = keywordTable_ + (keywordCount_ - 1) * fmt::kKeywordEntrySize;
    if (!file_.Read(base_ + at, last, sizeof last)) return fail(at, "keyword table cannot be read");
    end = uint64_t{Utility::DecodeU32(last + fmt::kKeywordRecordOffsetOffset)} +
          Utility::DecodeU32(last + fmt::kKeywordRecordLengthOffset);
  }
  if (end != size_) return fail(recordsOffset_, "records do not end with the file");
  // Set once the checks have passed; until then Answer reports keywords as not held.
  open_ = true;
  return Status();
}

bool TermNextFile::SpansOf(const FeatureRangeList& ranges, std::vector<uint32_t>& spans) const {
  spans.clear();
  for (uint32_t r = 0; r < ranges.count(); ++r) {
    const int64_t first = std::max<int64_t>(ranges[r].start, 0);
    const int64_t end = std::min<int64_t>(ranges[r].end, nameCount_);
    // A range that is empty after clipping is skipped and does not make the answer false.
    if (end <= first) continue;
    auto b = std::lower_bound(bounds_.begin(), bounds_.end(), static_cast<uint32_t>(first));
    auto e = std::lower_bound(bounds_.begin(), bounds_.end(), static_cast<uint32_t>(end));
    // lower_bound gives the first bound not below the value, so anything but equality means a
    // range cuts a span. With bounds 0, 10, 25 the range [10, 25) is span 1, while [5, 25) fails.
    if (b == bounds_.end() || *b != first || e == bounds_.end() || *e != end) return false;
    // Empty spans share a bound: take the non-empty ones between.
    for (auto s = b; s < e; ++s) {
      const uint32_t span = static_cast<uint32_t>(s - bounds_.begin());
      // Comparing with the last span taken keeps the list ascending and without repeats when
      // ranges overlap; it counts on ranges that come in ascending order.
      if (bounds_[span] < bounds_[span + 1] && (spans.empty() || spans.back() < span))
        spans.push_back(span);
    }
  }
  return true;
}

// Binary search over the keyword table, which must be ascending by key. An absent keyword returns
// false with `ok` true; a failed read returns false with `ok` false.
bool TermNextFile::Find(const char16_t* units, uint32_t n, uint32_t& offset, uint32_t& length,
                        bool& ok) {
  ok = true;
  uint8_t key[2 * fmt::kMaxKeywordUnits], at[2 * fmt::kMaxKeywordUnits];
  KeyOf(units, n, key);
  uint32_t lo = 0, hi = keywordCount_;
  uint8_t entry[fmt::kKeywordEntrySize];
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (!file_.Read(base_ + keywordTable_ + mid * fmt::kKeywordEntrySize, entry, sizeof entry)) {
      ok = false;
      return false;
    }
    KeyOfEntry(entry, at);
    const int c = std::memcmp(at, key, sizeof key);
    if (c == 0) {
      offset = Utility::DecodeU32(entry + fmt::kKeywordRecordOffsetOffset);
      length = Utility::DecodeU32(entry + fmt::kKeywordRecordLengthOffset);
      return true;
    }
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

bool TermNextFile::Answer(const char16_t* units, uint32_t n, const std::vector<uint32_t>& spans,
                          size_t limit, uint32_t cap, bool& held, uint32_t& count,
                          std::vector<char16_t>& out) {
  held = false;
  count = 0;
  out.clear();
  // A keyword that is not held is no failure: the result is true and `held` stays false.
  if (!open_ || n < 1 || n > maxLength_) return true;
  uint32_t offset = 0, length = 0;
  bool ok = true;
  if (!Find(units, n, offset, length, ok)) return ok;
  const uint32_t spanCount = static_cast<uint32_t>(bounds_.size() - 1);
  const uint64_t heads = uint64_t{fmt::kSpanEntrySize} * spanCount;
  // A record is one head entry for each span of the file, followed by the followers of all spans.
  // It must lie within the records area and have room for its heads, or the subtraction below
  // would wrap.
  if (offset < recordsOffset_ || uint64_t{offset} + length > size_ || length < heads) return false;
  const uint64_t followers = (length - heads) / fmt::kFollowerSize;
  std::vector<uint8_t> head(heads);
  if (!file_.Read(base_ + offset, head.data(), static_cast<uint32_t>(heads))) return false;
  struct Counted {
    char16_t unit;
    uint32_t names;
  };
  std::vector<Counted> merged;
  std::vector<uint8_t> bytes;
  uint64_t total = 0;
  for (uint32_t s : spans) {
    if (s >= spanCount) return false;
    const uint8_t* e = head.data() + fmt::kSpanEntrySize * s;
    // Summed in 64 bits and cut to `cap` at the end: spans with 70 and 50 names under a cap of 100
    // give 100.
    total += Utility::DecodeU32(e + fmt::kSpanNamesOffset);
    const uint32_t k = Utility::DecodeU32(e + fmt::kSpanFollowersOffset);
    const uint32_t first = Utility::DecodeU32(e + fmt::kSpanFirstOffset);
    // `first` and `k` count followers, not bytes, and are added in 64 bits so that a damaged entry
    // cannot wrap past the check.
    if (uint64_t{first} + k > followers) return false;
    // One span's list is in answer order already: its first `limit` do.
    const uint32_t take = spans.size() == 1 ? static_cast<uint32_t>(std::min<size_t>(k, limit)) : k;
    // Several spans need their whole lists, because a lower entry can lead the sum: with A 5, B 4
    // in one span and C 5, B 4 in another, B comes first with 8.
    bytes.resize(size_t{take} * fmt::kFollowerSize);
    if (take > 0 && !file_.Read(static_cast<uint32_t>(base_ + offset + heads +
                                                      uint64_t{first} * fmt::kFollowerSize),
                                bytes.data(), static_cast<uint32_t>(bytes.size())))
      return false;
    for (uint32_t i = 0; i < take; ++i) {
      const uint8_t* f = bytes.data() + fmt::kFollowerSize * i;
      merged.push_back({static_cast<char16_t>(Utility::DecodeU16(f)), Utility::DecodeU32(f + 2)});
    }
  }
  if (spans.size() > 1) {
    // Sorting by unit brings a character's entries from different spans together, so one pass can
    // add them.
    std::sort(merged.begin(), merged.end(),
              [](const Counted& a, const Counted& b) { return a.unit < b.unit; });
    size_t w = 0;
    for (size_t i = 0; i < merged.size(); ++i) {
      if (w > 0 && merged[w - 1].unit == merged[i].unit) {
        merged[w - 1].names += merged[i].names;
      } else {
        // w does not pass i, so compacting in place overwrites no entry still to be read: A 3, A
        // 2, B 4 becomes A 5, B 4.
        merged[w++] = merged[i];
      }
    }
    merged.resize(w);
    // Stable, so that equal counts keep the unit order of the sort above, the same tie rule as
    // TermFollowers::Take.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Counted& a, const Counted& b) { return a.names > b.names; });
  }
  // The results are filled in after the last read, so a false return above leaves `out` empty and
  // `count` 0. An empty `spans` arrives here too and is answered as held, with no names and no
  // characters.
  const size_t m = std::min(limit, merged.size());
  for (size_t i = 0; i < m; ++i) out.push_back(merged[i].unit);
  count = static_cast<uint32_t>(std::min<uint64_t>(total, cap));
  held = true;
  return true;
}

}  // namespace Internal
}  // namespace Query
