#include "sfx/char_postings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "mapdata/little_endian.h"
#include "sfx/char_postings_format.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Query {
namespace Internal {
namespace {

namespace fmt = CharPostingsFormat;
static_assert(fmt::kVersionOffset == 4 && fmt::kSuffixIndexSizeOffset == 8 &&
                  fmt::kSuffixIndexStampOffset == 16,
              "the header OpenWrittenFor reads");
namespace sfx = SuffixIndexFormat;

// 256 flags, one per character position of a text.
struct Positions {
  uint64_t words[4] = {};
  void Set(uint32_t p) { words[p >> 6] |= uint64_t{1} << (p & 63); }
  // The flags shifted down by `by` positions (position p + by becomes p).
  Positions Down(uint32_t by) const {
    Positions r;
    const uint32_t w = by >> 6, b = by & 63;
    for (uint32_t i = 0; i + w < 4; ++i) {
      r.words[i] = words[i + w] >> b;
      if (b != 0 && i + w + 1 < 4) r.words[i] |= words[i + w + 1] << (64 - b);
    }
    return r;
  }
  void And(const Positions& o) {
    for (int i = 0; i < 4; ++i) words[i] &= o.words[i];
  }
  // The first flag at `from` or later; -1 when none.
  int32_t First(uint32_t from) const {
    for (uint32_t i = from >> 6; i < 4; ++i) {
      uint64_t w = words[i];
      if (i == from >> 6) w &= ~uint64_t{0} << (from & 63);
      if (w != 0) return static_cast<int32_t>(i * 64 + __builtin_ctzll(w));
    }
    return -1;
  }
};

// One unit's postings, read a file block (4 KB, as the index block cache
// holds them) at a time: a walk and the probes of a skip that land in the
// block read nothing more.
class Cursor {
 public:
  static constexpr uint32_t kBlockBytes = 4096;
  Cursor(Utility::FileDataReader& file, uint32_t postingsOffset, uint32_t first, uint32_t count)
      : file_(file), base_(postingsOffset + fmt::kPostingSize * uint64_t{first}), count_(count) {}

  bool AtEnd() const { return at_ >= count_; }
  uint32_t count() const { return count_; }
  // The posting at the cursor (not AtEnd); false when it cannot be read.
  bool Current(uint32_t& posting) { return At(at_, posting); }
  // Moves to the first posting of name `id` or a later name: gallops, then
  // halves. False when a read fails.
  bool SkipTo(uint32_t id) {
    uint32_t p = 0;
    if (AtEnd()) return true;
    if (!At(at_, p)) return false;
    if (p >> fmt::kCharPosBits >= id) return true;
    uint32_t low = at_, step = 1;  // posting `low` is below id
    uint32_t high = count_;        // first posting known at or past id
    while (low + step < count_) {
      if (!At(low + step, p)) return false;
      if (p >> fmt::kCharPosBits >= id) {
        high = low + step;
        break;
      }
      low += step;
      step *= 2;
    }
    while (high - low > 1) {
      const uint32_t mid = low + (high - low) / 2;
      if (!At(mid, p)) return false;
      (p >> fmt::kCharPosBits >= id ? high : low) = mid;
    }
    at_ = high;
    return true;
  }
  // The positions of name `id` from the cursor on (the cursor at its first
  // posting), leaving the cursor past them.
  bool TakePositions(uint32_t id, Positions& out) {
    uint32_t p = 0;
    while (!AtEnd()) {
      if (!At(at_, p)) return false;
      if (p >> fmt::kCharPosBits != id) break;
      out.Set(p & 0xFFu);
      ++at_;
    }
    return true;
  }
  // Past the postings of the name at the cursor; `id` is that name.
  bool NextName(uint32_t& id) {
    uint32_t p = 0;
    if (!At(at_, p)) return false;
    id = p >> fmt::kCharPosBits;
    while (!AtEnd()) {
      if (!At(at_, p)) return false;
      if (p >> fmt::kCharPosBits != id) break;
      ++at_;
    }
    return true;
  }

 private:
  // Posting i (< count).
  bool At(uint32_t i, uint32_t& posting) {
    if (i - first_ >= held_ && !Load(i)) return false;
    posting = Utility::DecodeU32(block_ + fmt::kPostingSize * (i - first_));
    return true;
  }
  // The postings of the file block that holds posting i.
  bool Load(uint32_t i) {
    const uint64_t at = base_ + uint64_t{fmt::kPostingSize} * i;
    const uint64_t blockStart = at - at % kBlockBytes;
    // The postings from the block's start (or the run's first), whole ones.
    const uint64_t from = blockStart < base_ ? base_ : blockStart + (blockStart - base_) % 4;
    first_ = static_cast<uint32_t>((from - base_) / fmt::kPostingSize);
    if (first_ > i) first_ = i;  // a posting that straddles the block start
    const uint64_t start = base_ + uint64_t{fmt::kPostingSize} * first_;
    held_ = static_cast<uint32_t>(std::min<uint64_t>(
        count_ - first_, (blockStart + kBlockBytes - start) / fmt::kPostingSize));
    if (held_ == 0) held_ = 1;
    if (start + uint64_t{fmt::kPostingSize} * held_ > UINT32_MAX ||
        !file_.Read(static_cast<uint32_t>(start), block_, fmt::kPostingSize * held_)) {
      held_ = 0;
      return false;
    }
    return true;
  }

  Utility::FileDataReader& file_;
  uint64_t base_;
  uint32_t count_;
  uint32_t at_ = 0;
  uint32_t first_ = 0;  // the postings [first_, first_ + held_) are in block_
  uint32_t held_ = 0;
  uint8_t block_[kBlockBytes + fmt::kPostingSize];
};

// Whether the terms begin in order in a text whose units are at `positions`
// (one set per distinct unit, `unitOf` mapping each term unit to its set).
bool HoldsInOrder(const std::vector<std::u16string>& terms,
                  const std::vector<std::vector<uint32_t>>& unitOf,
                  const std::vector<Positions>& positions) {
  int32_t after = -1;  // the start of the term matched before
  for (size_t t = 0; t < terms.size(); ++t) {
    Positions starts = positions[unitOf[t][0]];
    for (uint32_t j = 1; j < terms[t].size(); ++j) starts.And(positions[unitOf[t][j]].Down(j));
    if (after + 1 >= 256) return false;
    after = starts.First(static_cast<uint32_t>(after + 1));
    if (after < 0) return false;
  }
  return true;
}

}  // namespace

Status CharPostings::Open(const char* path, const char* suffixIndexPath, int64_t names) {
  Utility::FileDataReader index;
  Close();
  VN_RETURN_IF_FAILED(index.Open(suffixIndexPath));
  return Open(path, index, names);
}

Status CharPostings::Open(const char* path, Utility::FileDataReader& suffixIndex, int64_t names) {
  Close();
  uint8_t h[fmt::kHeaderSize];
  Status status = OpenWrittenFor(path, fmt::kMagic, fmt::kVersion, suffixIndex, file_, h, sizeof h);
  if (status.ok()) status = CheckLayout(path, h, names);
  if (!status.ok()) {
    Close();
    return status;
  }
  open_ = true;
  return status;
}

Status CharPostings::CheckLayout(const char* path, const uint8_t* h, int64_t names) {
  const uint32_t nameCount = Utility::DecodeU32(h + fmt::kNameCountOffset);
  characterCount_ = Utility::DecodeU32(h + fmt::kCharacterCountOffset);
  tableOffset_ = Utility::DecodeU32(h + fmt::kCharacterTableOffsetOffset);
  postingsOffset_ = Utility::DecodeU32(h + fmt::kPostingsOffsetOffset);
  const uint64_t size = file_.Size();
  const uint64_t tableEnd = tableOffset_ + uint64_t{fmt::kCharacterRecordSize} * characterCount_;
  auto corrupt = [path](uint64_t at, const std::string& message) {
    return Status::CorruptAt(path, at, message);
  };
  if (Utility::DecodeU32(h + fmt::kZeroOffset) != 0 ||
      Utility::DecodeU32(h + fmt::kZeroOffset + 4) != 0) {
    return corrupt(fmt::kZeroOffset, "reserved header bytes are not zero");
  }
  if (nameCount > sfx::kMaxNameId + 1) {
    return corrupt(fmt::kNameCountOffset,
                   std::to_string(nameCount) + " names, more than name ids hold");
  }
  if (names >= 0 && nameCount != names) {
    return corrupt(fmt::kNameCountOffset,
                   std::to_string(nameCount) + " names, the search has " + std::to_string(names));
  }
  if (characterCount_ > fmt::kMaxCharacterCount) {
    return corrupt(fmt::kCharacterCountOffset,
                   std::to_string(characterCount_) + " characters, more than 16-bit units");
  }
  if (tableOffset_ != fmt::kHeaderSize) {
    return corrupt(
        fmt::kCharacterTableOffsetOffset,
        "character table at " + std::to_string(tableOffset_) + ", not right after the header");
  }
  if (tableEnd > size) {
    return corrupt(fmt::kCharacterCountOffset, "a table of " + std::to_string(characterCount_) +
                                                   " characters passes the end of the file");
  }
  if (postingsOffset_ != tableEnd) {
    return corrupt(fmt::kPostingsOffsetOffset, "postings at " + std::to_string(postingsOffset_) +
                                                   ", not right after the character table at " +
                                                   std::to_string(tableEnd));
  }
  if ((size - postingsOffset_) % fmt::kPostingSize != 0) {
    return corrupt(size - (size - postingsOffset_) % fmt::kPostingSize,
                   "the last posting is cut short");
  }
  postingCount_ = static_cast<uint32_t>((size - postingsOffset_) / fmt::kPostingSize);
  if (postingCount_ > uint64_t{nameCount} << fmt::kCharPosBits) {
    return corrupt(fmt::kNameCountOffset, std::to_string(postingCount_) + " postings, more than " +
                                              std::to_string(nameCount) + " names hold");
  }
  // Every character has postings, so there are at least as many postings
  // as characters, and none without a character.
  if (characterCount_ > postingCount_ || (characterCount_ == 0) != (postingCount_ == 0)) {
    return corrupt(fmt::kCharacterCountOffset, std::to_string(characterCount_) +
                                                   " characters for " +
                                                   std::to_string(postingCount_) + " postings");
  }
  if (characterCount_ == 0) return Status();
  // The runs follow one another: the first begins at posting 0, the last
  // ends at the last posting. Two records read, not the table.
  uint8_t r[fmt::kCharacterRecordSize];
  if (!file_.Read(tableOffset_, r, sizeof r)) {
    return Status::IoError("the character table cannot be read").In(path);
  }
  if (Utility::DecodeU32(r + fmt::kRecordFirstOffset) != 0) {
    return corrupt(tableOffset_ + fmt::kRecordFirstOffset,
                   "the first character's postings do not begin at the first posting");
  }
  const uint32_t lastAt = tableOffset_ + fmt::kCharacterRecordSize * (characterCount_ - 1);
  if (!file_.Read(lastAt, r, sizeof r)) {
    return Status::IoError("the character table cannot be read").In(path);
  }
  const uint64_t lastEnd = uint64_t{Utility::DecodeU32(r + fmt::kRecordFirstOffset)} +
                           Utility::DecodeU32(r + fmt::kRecordCountOffset);
  if (lastEnd != postingCount_) {
    return corrupt(lastAt + fmt::kRecordCountOffset,
                   "the last character's postings end at " + std::to_string(lastEnd) + ", not at " +
                       std::to_string(postingCount_) + ", the end of the postings");
  }
  return Status();
}

void CharPostings::Close() {
  file_.Close();
  open_ = false;
  characterCount_ = tableOffset_ = postingsOffset_ = postingCount_ = 0;
}

bool CharPostings::FindRun(char16_t unit, Run& run) {
  run = Run{};
  uint32_t low = 0, high = characterCount_;
  uint8_t r[fmt::kCharacterRecordSize];
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    if (!file_.Read(tableOffset_ + fmt::kCharacterRecordSize * mid, r, sizeof r)) return false;
    const char16_t at = Utility::DecodeU16(r + fmt::kRecordUnitOffset);
    if (at == unit) {
      run.first = Utility::DecodeU32(r + fmt::kRecordFirstOffset);
      run.count = Utility::DecodeU32(r + fmt::kRecordCountOffset);
      // A run past the postings is a damaged file: read as none.
      if (run.first > postingCount_ || run.count > postingCount_ - run.first) return false;
      return true;
    }
    (at < unit ? low : high) = at < unit ? mid + 1 : mid;
  }
  return true;
}

bool CharPostings::FindTermUnits(const std::vector<std::u16string>& terms, TermUnits& out) {
  out = TermUnits{};
  out.unitOf.resize(terms.size());
  for (size_t t = 0; t < terms.size(); ++t) {
    if (terms[t].empty()) {  // an empty term holds nowhere
      out.none = true;
      return true;
    }
    for (char16_t u : terms[t]) {
      auto at = std::find(out.units.begin(), out.units.end(), u);
      if (at == out.units.end()) at = out.units.insert(out.units.end(), u);
      out.unitOf[t].push_back(static_cast<uint32_t>(at - out.units.begin()));
    }
  }
  out.runs.resize(out.units.size());
  for (size_t i = 0; i < out.units.size(); ++i) {
    if (!FindRun(out.units[i], out.runs[i])) return false;
    if (out.runs[i].count == 0) {  // a unit no text holds
      out.none = true;
      return true;
    }
  }
  if (terms.empty()) return true;
  out.rarestFirst = UINT32_MAX;
  for (const std::vector<uint32_t>& u : out.unitOf)
    out.rarestFirst = std::min(out.rarestFirst, out.runs[u[0]].count);
  return true;
}

bool CharPostings::RarestFirst(const std::vector<std::u16string>& terms, uint32_t& rarestFirst) {
  rarestFirst = 0;
  TermUnits found;
  if (!open_ || !FindTermUnits(terms, found)) return false;
  if (!found.none) rarestFirst = found.rarestFirst;
  return true;
}

bool CharPostings::Collect(const std::vector<std::u16string>& terms, const FeatureRangeList& ranges,
                           uint32_t cap, Base::IdArray& ids, uint32_t* rarestFirst,
                           const Base::IdArray* within) {
  ids.clear();
  if (rarestFirst != nullptr) *rarestFirst = 0;
  if (!open_) return false;
  if (terms.empty() || cap == 0 || ranges.count() == 0) return true;
  TermUnits found;
  if (!FindTermUnits(terms, found)) return false;
  if (found.none) return true;
  if (rarestFirst != nullptr) *rarestFirst = found.rarestFirst;
  const std::vector<std::vector<uint32_t>>& unitOf = found.unitOf;
  // Each distinct unit with its cursor.
  std::vector<Cursor> cursors;
  cursors.reserve(found.units.size());
  for (const Run& run : found.runs)
    cursors.emplace_back(file_, postingsOffset_, run.first, run.count);
  // The rarest unit leads; the others are skipped to its names.
  std::vector<uint32_t> order(cursors.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return cursors[a].count() < cursors[b].count(); });
  if (within != nullptr && within->size() * kNarrowerBy > cursors[order[0]].count())
    within = nullptr;
  std::vector<Positions> positions(cursors.size());
  const bool oneUnit = terms.size() == 1 && terms[0].size() == 1;
  uint32_t range = 0;  // the allowed range the candidate may lie in
  uint32_t candidate = 0;
  size_t next = 0;  // the first of `within` not passed yet
  while (ids.size() < cap) {
    // Agree on a name that every unit holds, inside an allowed range.
    bool agreed = false;
    while (!agreed) {
      for (;;) {  // into the first allowed range that ends after it
        while (range < ranges.count() && ranges[range].end <= static_cast<int64_t>(candidate))
          ++range;
        if (range == ranges.count()) return true;
        if (ranges[range].start <= static_cast<int64_t>(candidate)) break;
        candidate = static_cast<uint32_t>(ranges[range].start);
      }
      if (within != nullptr) {  // the names that can match lead
        while (next < within->size() && (*within)[next] < candidate) ++next;
        if (next == within->size()) return true;
        if ((*within)[next] > candidate) {
          candidate = (*within)[next];
          continue;
        }
      }
      agreed = true;
      for (uint32_t i : order) {
        Cursor& c = cursors[i];
        uint32_t posting = 0;
        if (!c.SkipTo(candidate)) return false;
        if (c.AtEnd()) return true;
        if (!c.Current(posting)) return false;
        const uint32_t id = posting >> fmt::kCharPosBits;
        if (id > candidate) {
          candidate = id;
          agreed = false;
          break;
        }
      }
    }
    if (oneUnit) {
      // Every name that holds the unit holds the keyword.
      uint32_t id = 0;
      if (!cursors[0].NextName(id)) return false;
      ids.push_back(candidate);
    } else {
      for (uint32_t i = 0; i < cursors.size(); ++i) {
        positions[i] = Positions{};
        if (!cursors[i].TakePositions(candidate, positions[i])) return false;
      }
      if (HoldsInOrder(terms, unitOf, positions)) ids.push_back(candidate);
    }
    if (candidate == UINT32_MAX) break;
    ++candidate;
  }
  return true;
}

}  // namespace Internal
}  // namespace Query
