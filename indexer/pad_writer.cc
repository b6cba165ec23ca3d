#include "indexer/pad_writer.h"

#include <algorithm>
#include <map>
#include <memory>

#include "base/parallel_tasks.h"
#include "indexer/deep_suffix_file.h"
#include "indexer/file_encoding.h"
#include "indexer/key_directory_writer.h"
#include "indexer/output_file.h"
#include "keyword/keyword.h"
#include "keyword/keyword_generator_config.h"
#include "kpad/pad_format.h"
#include "mapdata/little_endian.h"

using VnBase::ParallelFor;
using VnBase::Status;

namespace Indexer {

namespace fmt = Query::Internal::PadFormat;
using Query::Internal::KeywordGenerator;

namespace {

constexpr uint32_t kUnitCount = 0x10000;
constexpr int16_t kNotInAlphabet = -1;
// Groups of areas counted apart in the first pass, and cells made at once
// in the second.
constexpr uint32_t kAreaGroups = 64;
constexpr uint32_t kWaveCells = 1024;

struct AlphabetCount {
  std::vector<uint64_t> uses;
  std::vector<uint8_t> first;
  uint64_t skipped = 0;
  Status status;
  uint32_t errorArea = UINT32_MAX;
};

struct CellDirectory {
  std::string directory;  // empty: no keywords
  uint64_t keywords = 0;
  uint64_t deepKeywords = 0;
  uint64_t skipped = 0;
  uint64_t spilledBytes = 0;
  Status status;
};

std::string CellName(uint32_t area, uint32_t category) {
  return "cell (" + std::to_string(area) + ", " + std::to_string(category) + ")";
}

// Chooses the alphabet from the uses of each code unit: every first
// character, then the most used others, ties by code unit; ascending.
Status ChooseAlphabet(const std::vector<uint64_t>& uses, const std::vector<bool>& first,
                      std::vector<char16_t>& alphabet) {
  alphabet.clear();
  std::vector<char16_t> others;
  for (uint32_t c = 0; c < kUnitCount; ++c) {
    if (first[c]) {
      alphabet.push_back(static_cast<char16_t>(c));
    } else if (uses[c] != 0) {
      others.push_back(static_cast<char16_t>(c));
    }
  }
  if (alphabet.size() > fmt::kMaxAlphabetSize) {
    return Status::LimitExceeded(std::to_string(alphabet.size()) +
                                 " characters begin keywords; a pad holds at most 256");
  }
  std::stable_sort(others.begin(), others.end(),
                   [&uses](char16_t a, char16_t b) { return uses[a] > uses[b]; });
  const size_t room = fmt::kMaxAlphabetSize - alphabet.size();
  if (others.size() > room) others.resize(room);
  alphabet.insert(alphabet.end(), others.begin(), others.end());
  std::sort(alphabet.begin(), alphabet.end());
  return Status();
}

// The text of name `id`, cut to the keyword's capacity; false when the
// generator gives none.
bool NameText(KeywordGenerator& generator, Query::Internal::AttributeSource& source, uint32_t id,
              Query::Internal::Keyword& keyword) {
  if (generator.Generate(source, id, keyword, true) != 0) return false;
  keyword.length = std::min(keyword.length, Query::Internal::kKeywordCapacity);
  return true;
}

// Calls f(local, id, keyword) for each of the ids (sorted, repeats
// dropped) whose text the generator gives, `local` counting those; the
// others are counted in `skipped`.
template <typename F>
void ForEachText(std::vector<uint32_t>& ids, KeywordGenerator& generator,
                 Query::Internal::AttributeSource& source, uint64_t& skipped, F f) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  Query::Internal::Keyword keyword;
  uint32_t local = 0;
  for (uint32_t id : ids) {
    if (!NameText(generator, source, id, keyword)) {
      ++skipped;
      continue;
    }
    f(local++, id, keyword);
  }
}

// The keywords of more occurrences than the threshold among the names a
// cell's range holds (its area's section: every category): a trie of
// those keywords alone, at every depth (a keyword's prefixes occur at
// least as often, so it is closed under prefixes).
class RangeTrie {
 public:
  static constexpr int32_t kNone = -1;
  RangeTrie() { nodes_.emplace_back(); }
  // The node of keyword (node's) + alphabet character a, or kNone.
  int32_t Child(int32_t node, uint8_t a) const {
    if (node == kNone) return kNone;
    const auto& c = nodes_[static_cast<uint32_t>(node)].children;
    auto it = std::lower_bound(c.begin(), c.end(), std::make_pair(a, 0u));
    return it != c.end() && it->first == a ? static_cast<int32_t>(it->second) : kNone;
  }
  // Adds keyword (parent's) + a; returns its node.
  uint32_t Add(uint32_t parent, uint8_t a) {
    const uint32_t child = static_cast<uint32_t>(nodes_.size());
    nodes_.emplace_back();
    auto& c = nodes_[parent].children;
    c.insert(std::lower_bound(c.begin(), c.end(), std::make_pair(a, 0u)), {a, child});
    return child;
  }

 private:
  struct Node {
    std::vector<std::pair<uint8_t, uint32_t>> children;  // ascending
  };
  std::vector<Node> nodes_;
};

// The keywords of one cell, gathered name by name: a trie of the keywords
// (alphabet characters only, at most maxKeywordLength) that begin at a
// marked position, each with the names containing it there, the alphabet
// characters that follow it and whether any other character does. The
// same as walking the cell's sorted suffixes, without holding or sorting
// them: the order of the suffixes beyond a keyword's next character never
// mattered.
//
// With a deep threshold the suffixes that pass maxKeywordLength are kept
// (their texts copied) and, once every name is in, extended one character
// a round while their keyword has more than the threshold of occurrences:
// only those keywords are written past the limit, so that every keyword
// the pad lacks has a small range. Past the input's memory limit they go
// to a file instead (deep_suffix_file.h), each with its trie node and the
// characters from its keyword's end on as alphabet bytes: each round
// reads the file forward and writes those that go on, one character
// shorter, until they fit the limit and are read back (the same trie, so
// the same file; no text is generated twice). With a range trie, which
// alone says which keywords are open, each suffix goes on at once instead
// and nothing is kept.
class CellKeywords {
 public:
  // With `range`, a keyword past the limit is extended and written when
  // the range trie holds it (the cell's range is its area's section);
  // without, when the cell's own names hold it more than the threshold.
  // The deep suffixes that pass the memory limit go to files
  // `spillPrefix` + "0" and + "1", removed when the object goes.
  CellKeywords(const std::vector<int16_t>& index, const std::vector<char16_t>& alphabet,
               const PadInput& in, std::string spillPrefix, const RangeTrie* range = nullptr)
      : index_(index),
        alphabet_(alphabet),
        valueSize_(fmt::ValueSize(static_cast<uint32_t>(alphabet.size()))),
        maxLength_(in.maxKeywordLength),
        minNames_(in.minNameCount),
        threshold_(in.deepThreshold),
        memoryLimit_(in.memoryLimit),
        range_(range),
        spillPrefix_(std::move(spillPrefix)) {
    nodes_.emplace_back(valueSize_);
  }

  // The keywords of more occurrences than the threshold, as a range trie
  // (after Deepen; for the names of a section).
  void OpenKeywords(RangeTrie& out) const { Copy(0, 0, out); }

  // Name `local` (ascending, from 0) with its text.
  void AddName(uint32_t local, const Query::Internal::Keyword& text) {
    const uint32_t length = text.length;
    const uint32_t base = static_cast<uint32_t>(units_.size());
    bool copied = false;
    for (uint32_t p = 0; p < length; ++p) {
      if (text.suffixStart[p] == 0) continue;
      any_ = true;
      uint32_t node = 0;
      for (uint32_t k = 0;; ++k) {
        Touch(node, local);
        if (p + k >= length) break;  // the suffix ends with the keyword
        const int16_t a = index_[text.text[p + k]];
        if (a == kNotInAlphabet) {
          nodes_[node].complete = false;
          break;
        }
        fmt::SetValueFlag(nodes_[node].value.data(), static_cast<uint32_t>(a));
        if (k == maxLength_) {
          if (threshold_ == 0) break;
          if (range_ != nullptr) {
            DeepenNow(local, node, text.text + p, k, length - p);
          } else if (spill_) {
            SpillSuffix(local, node, text.text + p + k, length - p - k);
          } else {
            if (!copied) units_.insert(units_.end(), text.text, text.text + length);
            copied = true;
            deep_.push_back({base + p + k, base + length, node, local});
          }
          break;
        }
        node = Child(node, static_cast<uint8_t>(a));
      }
    }
    if (copied && memoryLimit_ != 0 &&
        units_.size() * sizeof(char16_t) + deep_.size() * sizeof(Suffix) > memoryLimit_) {
      Spill();
    }
  }

  // Extends the keywords past maxKeywordLength, one character a round,
  // while they have more than the threshold of occurrences; the flags of
  // a keyword so extended are complete, since every one of its
  // occurrences went on. Call once, after the last name.
  void Deepen() {
    uint32_t depth = maxLength_;
    if (spill_) depth = DeepenFromFile();
    Keep(deep_);
    for (; !deep_.empty(); ++depth) {
      size_t kept = 0;
      for (Suffix s : deep_) {        // in name order, as Touch needs
        if (s.at == s.end) continue;  // the suffix ends with the keyword
        const int16_t a = index_[units_[s.at]];
        if (a == kNotInAlphabet) {
          nodes_[s.node].complete = false;
          continue;
        }
        fmt::SetValueFlag(nodes_[s.node].value.data(), static_cast<uint32_t>(a));
        if (depth == kMaxPadKeywordLength) continue;
        s.node = Child(s.node, static_cast<uint8_t>(a));
        Touch(s.node, s.local);
        ++s.at;
        deep_[kept++] = s;
      }
      deep_.resize(kept);
      Keep(deep_);
    }
    std::vector<Suffix>().swap(deep_);
    std::vector<char16_t>().swap(units_);
  }

  // Whether writing or reading the deep suffixes' file failed (the cell's
  // keywords are then incomplete).
  bool failed() const { return failed_; }

  // False when no name had a marked position (the cell stays empty).
  bool Keys(std::map<std::string, std::string>& keys) {
    if (!any_) return false;
    std::string key;
    Emit(0, key, keys);
    return true;
  }

  // Keywords written past maxKeywordLength.
  uint64_t deepKeywords() const { return deepKeywords_; }
  // Bytes of deep suffixes written to the files.
  uint64_t spilledBytes() const { return spilledBytes_; }

 private:
  struct Node {
    explicit Node(uint32_t valueSize) : value(valueSize, 0) {}
    std::vector<uint8_t> value;  // flags; the count is set when emitted
    uint32_t names = 0;
    uint32_t entries = 0;   // occurrences: the entries of its range
    int32_t range = 0;      // its node in the range trie, or kNone
    uint32_t lastName = 0;  // local + 1 of the last name counted
    bool complete = true;
    std::vector<std::pair<uint8_t, uint32_t>> children;  // ascending
  };

  // A suffix past maxKeywordLength: units_[at] follows its keyword (of
  // node), units_[end] ends its name.
  struct Suffix {
    uint32_t at;
    uint32_t end;
    uint32_t node;
    uint32_t local;
  };

  // With a range trie a keyword's openness is known as soon as its node is
  // made, so a suffix past maxKeywordLength (of `node`, at `depth`) goes
  // on at once, as the rounds would take it; names come in order, as
  // Touch needs, and nothing is kept for rounds.
  void DeepenNow(uint32_t local, uint32_t node, const char16_t* suffix, uint32_t depth,
                 uint32_t length) {
    for (uint32_t d = depth; Open(node) && d < length; ++d) {
      const int16_t a = index_[suffix[d]];
      if (a == kNotInAlphabet) {
        nodes_[node].complete = false;
        return;
      }
      fmt::SetValueFlag(nodes_[node].value.data(), static_cast<uint32_t>(a));
      if (d == kMaxPadKeywordLength) return;
      node = Child(node, static_cast<uint8_t>(a));
      Touch(node, local);
    }
  }

  // Moves the kept suffixes to the file; those of the names still to come
  // go there too.
  void Spill() {
    spill_ = std::make_unique<DeepSuffixFile>(spillPrefix_);
    for (const Suffix& s : deep_) SpillSuffix(s.local, s.node, units_.data() + s.at, s.end - s.at);
    std::vector<Suffix>().swap(deep_);
    std::vector<char16_t>().swap(units_);
  }

  // Writes the suffix whose keyword (of `node`) is followed by the
  // `length` characters at `text`: as many as the deepest keyword may
  // still read, up to the first outside the alphabet.
  void SpillSuffix(uint32_t local, uint32_t node, const char16_t* text, uint32_t length) {
    uint8_t tail[DeepSuffixFile::kMaxTail];
    const uint32_t most = std::min(length, kMaxPadKeywordLength + 1 - maxLength_);
    uint32_t n = 0;
    bool foreign = false;
    for (; n < most; ++n) {
      const int16_t a = index_[text[n]];
      if (a == kNotInAlphabet) {
        foreign = true;
        break;
      }
      tail[n] = static_cast<uint8_t>(a);
    }
    if (!spill_->Put(local, node, tail, n, foreign)) failed_ = true;
  }

  // The rounds of the suffixes in the file, as Deepen makes them in
  // memory: each read forward in name order (as Touch needs), dropping
  // those whose keyword is not open, and those that go on written one
  // character shorter, until they fit the memory limit. Then they are read
  // into deep_ and units_ (the alphabet's characters again, a character
  // outside it standing for any other) and the depth of their next round
  // returned.
  uint32_t DeepenFromFile() {
    uint32_t depth = maxLength_;
    for (;; ++depth) {
      if (!spill_->NextRound()) break;
      uint64_t bytes = 0;  // of those that go on, in memory
      DeepSuffixFile::Record r;
      while (spill_->Next(r)) {
        if (!Open(r.node)) continue;
        if (r.length == 0) {  // the suffix ends with the keyword
          if (r.foreign) nodes_[r.node].complete = false;
          continue;
        }
        const uint8_t a = r.tail[0];
        fmt::SetValueFlag(nodes_[r.node].value.data(), a);
        if (depth == kMaxPadKeywordLength) continue;
        const uint32_t child = Child(r.node, a);
        Touch(child, r.local);
        spill_->Put(r.local, child, r.tail + 1, r.length - 1, r.foreign);
        bytes += uint64_t{r.length} * sizeof(char16_t) + sizeof(Suffix);
      }
      if (spill_->failed()) break;
      if (bytes <= memoryLimit_) {
        ++depth;
        break;
      }
    }
    spilledBytes_ = spill_->bytesWritten();
    if (spill_->failed() || !spill_->NextRound()) {
      failed_ = true;
      spill_.reset();
      return depth;
    }
    const char16_t foreignUnit = ForeignUnit();
    DeepSuffixFile::Record r;
    while (spill_->Next(r)) {
      const uint32_t base = static_cast<uint32_t>(units_.size());
      for (uint32_t i = 0; i < r.length; ++i) units_.push_back(alphabet_[r.tail[i]]);
      if (r.foreign) units_.push_back(foreignUnit);
      deep_.push_back({base, static_cast<uint32_t>(units_.size()), r.node, r.local});
    }
    if (spill_->failed()) failed_ = true;
    spill_.reset();
    return depth;
  }

  // A code unit outside the alphabet.
  char16_t ForeignUnit() const {
    uint32_t u = 0;
    while (index_[u] != kNotInAlphabet) ++u;
    return static_cast<char16_t>(u);
  }

  // Drops the suffixes whose keyword has at most the threshold of
  // occurrences.
  void Keep(std::vector<Suffix>& suffixes) const {
    suffixes.erase(std::remove_if(suffixes.begin(), suffixes.end(),
                                  [this](const Suffix& s) { return !Open(s.node); }),
                   suffixes.end());
  }
  bool Open(uint32_t node) const {
    return range_ != nullptr ? nodes_[node].range != RangeTrie::kNone
                             : nodes_[node].entries > threshold_;
  }

  void Copy(uint32_t node, uint32_t at, RangeTrie& out) const {
    for (const auto& c : nodes_[node].children) {
      if (nodes_[c.second].entries > threshold_) Copy(c.second, out.Add(at, c.first), out);
    }
  }

  void Touch(uint32_t node, uint32_t local) {
    Node& n = nodes_[node];
    if (n.entries != UINT32_MAX) ++n.entries;
    if (n.lastName != local + 1) {
      n.lastName = local + 1;
      ++n.names;
    }
  }

  uint32_t Child(uint32_t node, uint8_t a) {
    auto& c = nodes_[node].children;
    auto it = std::lower_bound(c.begin(), c.end(), std::make_pair(a, 0u));
    if (it != c.end() && it->first == a) return it->second;
    const uint32_t child = static_cast<uint32_t>(nodes_.size());
    c.insert(it, {a, child});
    const int32_t range = range_ != nullptr ? range_->Child(nodes_[node].range, a) : 0;
    nodes_.emplace_back(valueSize_);  // may move nodes_, not `c`'s data
    nodes_.back().range = range;
    return child;
  }

  void Emit(uint32_t node, std::string& key, std::map<std::string, std::string>& keys) {
    Node& n = nodes_[node];
    fmt::SetValueCount(n.value.data(), n.names);
    // The root always holds a value; its characters are all in the
    // alphabet, so it is always complete. A keyword past the limit is
    // there only when its occurrences went on (Deepen).
    const bool deep = key.size() > maxLength_;
    if (key.empty() ||
        (n.complete && fmt::ValueCount(n.value.data()) >= std::min(minNames_, fmt::kMaxCount) &&
         (!deep || Open(node)))) {
      keys[key] = std::string(n.value.begin(), n.value.end());
      if (deep) ++deepKeywords_;
    }
    const std::vector<std::pair<uint8_t, uint32_t>> children = n.children;
    for (const auto& c : children) {
      key.push_back(static_cast<char>(c.first));
      Emit(c.second, key, keys);
      key.pop_back();
    }
  }

  const std::vector<int16_t>& index_;
  const std::vector<char16_t>& alphabet_;
  const uint32_t valueSize_;
  const uint32_t maxLength_;
  const uint32_t minNames_;
  const uint32_t threshold_;
  const uint64_t memoryLimit_;
  const RangeTrie* range_;
  std::vector<Node> nodes_;
  std::vector<char16_t> units_;  // texts of the names with deep suffixes
  std::vector<Suffix> deep_;
  const std::string spillPrefix_;
  std::unique_ptr<DeepSuffixFile> spill_;  // past the memory limit
  uint64_t spilledBytes_ = 0;
  bool failed_ = false;
  uint64_t deepKeywords_ = 0;
  bool any_ = false;
};

// The files of the deep suffixes of cell or range area `n` past the
// memory limit, next to the pad.
std::string SpillPrefix(const std::string& path, const char* what, uint64_t n) {
  return path + ".deep-" + what + "-" + std::to_string(n) + "-";
}

Status SpillFailure(const std::string& path) {
  return Status::IoError("cannot write or read back the deep suffixes next to " + path);
}

// The input's limits; sets the number of cells.
Status CheckInput(const PadInput& in, uint64_t& cellCount) {
  if (!in.cellNames) return Status::InvalidArgument("no cell names callback");
  if (in.maxKeywordLength > kMaxPadKeywordLength) {
    return Status::InvalidArgument("keyword length limit must be 0 to 126");
  }
  if (in.minNameCount == 0) return Status::InvalidArgument("minimum name count must be at least 1");
  cellCount = uint64_t{in.areaCount} * in.categoryCount;
  const uint64_t tableEnd = fmt::kHeaderSize +
                            uint64_t{fmt::kMaxAlphabetSize} * fmt::kAlphabetCharSize +
                            cellCount * fmt::kCellSize;
  if (tableEnd > kMaxFileSize) return Status::LimitExceeded("cell table would pass 4 GiB");
  return Status();
}

// First pass: the characters keywords and their followers use, counted
// per group of areas and added up (the sums do not depend on the order).
// A name's texts count once for every cell that holds it: with
// cellsOfName, each name is generated once and its counts multiplied.
Status CountAlphabet(const PadInput& in, KeywordGenerator* generator,
                     Query::Internal::AttributeSource& source, std::vector<uint64_t>& uses,
                     std::vector<bool>& first) {
  const bool byName = static_cast<bool>(in.cellsOfName);
  // Each group counts into 65536 counters of its own, added up below:
  // only as many groups as the work is worth.
  constexpr uint32_t kNamesPerGroup = 16384;
  const uint32_t groups =
      byName ? std::max<uint32_t>(1, std::min<uint32_t>(kAreaGroups, in.nameCount / kNamesPerGroup))
             : std::max<uint32_t>(1, std::min<uint32_t>(in.areaCount, kAreaGroups));
  std::vector<AlphabetCount> counts(groups);
  // A deep pad's keywords may go on to the keyword limit.
  const uint32_t reach = (in.deepThreshold != 0 ? kMaxPadKeywordLength : in.maxKeywordLength) + 1;
  auto countText = [&](AlphabetCount& n, uint64_t times, const Query::Internal::Keyword& k) {
    for (uint32_t p = 0; p < k.length; ++p) {
      if (k.suffixStart[p] == 0) continue;
      const uint32_t len = std::min(k.length - p, reach);
      n.first[k.text[p]] = true;
      for (uint32_t i = 0; i < len; ++i) n.uses[k.text[p + i]] += times;
    }
  };
  ParallelFor(in.threads, groups, [&](uint32_t g) {
    if (!byName) return;
    AlphabetCount& n = counts[g];
    n.uses.assign(kUnitCount, 0);
    n.first.assign(kUnitCount, 0);
    Query::Internal::Keyword keyword;
    const uint64_t from = uint64_t{in.nameCount} * g / groups;
    const uint64_t to = uint64_t{in.nameCount} * (g + 1) / groups;
    for (uint64_t id = from; id < to; ++id) {
      const uint32_t times = in.cellsOfName(static_cast<uint32_t>(id));
      if (times == 0) continue;
      if (generator->Generate(source, static_cast<uint32_t>(id), keyword, true) != 0) {
        continue;
      }
      keyword.length = std::min(keyword.length, Query::Internal::kKeywordCapacity);
      countText(n, times, keyword);
    }
  });
  ParallelFor(in.threads, byName ? 0 : groups, [&](uint32_t g) {
    AlphabetCount& n = counts[g];
    n.uses.assign(kUnitCount, 0);
    n.first.assign(kUnitCount, 0);
    std::vector<uint32_t> ids;
    for (uint32_t a = g; a < in.areaCount && n.status.ok(); a += groups) {
      for (uint32_t c = 0; c < in.categoryCount; ++c) {
        ids.clear();
        if (!in.cellNames(a, c, ids)) {
          n.status = Status::InvalidArgument("no names for " + CellName(a, c));
          n.errorArea = a;
          break;
        }
        ForEachText(
            ids, *generator, source, n.skipped,
            [&](uint32_t, uint32_t, const Query::Internal::Keyword& k) { countText(n, 1, k); });
      }
    }
  });
  uses.assign(kUnitCount, 0);
  first.assign(kUnitCount, false);
  // The first failing cell in cell order, as one thread would report it.
  Status firstError;
  uint32_t firstErrorArea = UINT32_MAX;
  for (uint32_t g = 0; g < groups; ++g) {
    const AlphabetCount& n = counts[g];
    if (!n.status.ok() && n.errorArea < firstErrorArea) {
      firstError = n.status;
      firstErrorArea = n.errorArea;
    }
    if (n.uses.empty()) continue;
    const uint64_t* u = n.uses.data();
    const uint8_t* f = n.first.data();
    uint64_t* total = uses.data();
    for (uint32_t c = 0; c < kUnitCount; ++c) total[c] += u[c];
    for (uint32_t c = 0; c < kUnitCount; ++c) {
      if (f[c] != 0) first[c] = true;
    }
  }
  return firstError;
}

// The header, the alphabet and the deep block, up to the cell table.
std::vector<uint8_t> PadHead(const PadInput& in, const std::vector<char16_t>& alphabet,
                             uint32_t cellTableOffset) {
  const uint32_t alphabetSize = static_cast<uint32_t>(alphabet.size());
  std::vector<uint8_t> head(cellTableOffset, 0);
  Query::Utility::EncodeU32(in.areaCount, &head[fmt::kAreaCountOffset]);
  Query::Utility::EncodeU32(in.categoryCount, &head[fmt::kCategoryCountOffset]);
  Query::Utility::EncodeU32(alphabetSize, &head[fmt::kAlphabetSizeOffset]);
  Query::Utility::EncodeU32(cellTableOffset, &head[fmt::kCellTableOffsetOffset]);
  for (uint32_t j = 0; j < alphabetSize; ++j) {
    Query::Utility::EncodeU16(alphabet[j],
                              &head[fmt::kAlphabetOffset + fmt::kAlphabetCharSize * j]);
  }
  if (in.deepThreshold != 0) {
    uint8_t* deep = &head[fmt::kAlphabetOffset + fmt::kAlphabetCharSize * alphabetSize];
    Query::Utility::EncodeU32(fmt::kDeepTag, deep + fmt::kDeepTagOffset);
    Query::Utility::EncodeU32(in.maxKeywordLength, deep + fmt::kDeepDepthOffset);
    Query::Utility::EncodeU32(in.deepThreshold, deep + fmt::kDeepThresholdOffset);
    Query::Utility::EncodeU32(in.rangeArea ? fmt::kRangesOfSection : fmt::kRangesOfCell,
                              deep + fmt::kDeepRangesOffset);
  }
  return head;
}

// The range tries of a deep pad whose cells' ranges are their areas'
// sections: one per section area, from the names of every category there;
// `of` gives each area's. None without a deep threshold or a range area
// callback.
struct RangeTries {
  std::vector<RangeTrie> tries;
  std::vector<uint32_t> of;  // area -> index into tries
  const RangeTrie* For(uint32_t area) const { return tries.empty() ? nullptr : &tries[of[area]]; }
};

Status MakeRangeTries(const std::string& path, const PadInput& in, KeywordGenerator* generator,
                      Query::Internal::AttributeSource& source, const std::vector<int16_t>& index,
                      const std::vector<char16_t>& alphabet, RangeTries& out,
                      uint64_t& spilledBytes) {
  if (in.deepThreshold == 0 || !in.rangeArea) return Status();
  std::vector<uint32_t> areas;  // the section areas, ascending
  out.of.resize(in.areaCount);
  for (uint32_t a = 0; a < in.areaCount; ++a) {
    const uint32_t r = in.rangeArea(a);
    if (r >= in.areaCount) {
      return Status::InvalidArgument("range area " + std::to_string(r) + " of area " +
                                     std::to_string(a) + " outside the areas");
    }
    out.of[a] = r;
    areas.push_back(r);
  }
  std::sort(areas.begin(), areas.end());
  areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
  for (uint32_t& r : out.of) {
    r = static_cast<uint32_t>(std::lower_bound(areas.begin(), areas.end(), r) - areas.begin());
  }
  out.tries.resize(areas.size());
  std::vector<Status> failed(areas.size());
  std::vector<uint64_t> spilled(areas.size(), 0);
  ParallelFor(in.threads, static_cast<uint32_t>(areas.size()), [&](uint32_t t) {
    std::vector<uint32_t> ids, cell;
    for (uint32_t c = 0; c < in.categoryCount; ++c) {
      cell.clear();
      if (!in.cellNames(areas[t], c, cell)) {
        failed[t] = Status::InvalidArgument("no names for " + CellName(areas[t], c));
        return;
      }
      ids.insert(ids.end(), cell.begin(), cell.end());
    }
    CellKeywords keywords(index, alphabet, in, SpillPrefix(path, "range", t));
    uint64_t skipped = 0;
    ForEachText(ids, *generator, source, skipped,
                [&](uint32_t local, uint32_t, const Query::Internal::Keyword& k) {
                  keywords.AddName(local, k);
                });
    keywords.Deepen();
    if (keywords.failed()) {
      failed[t] = SpillFailure(path);
      return;
    }
    keywords.OpenKeywords(out.tries[t]);
    spilled[t] = keywords.spilledBytes();
  });
  for (const Status& f : failed) VN_RETURN_IF_FAILED(f);
  for (uint64_t b : spilled) spilledBytes += b;
  return Status();
}

// Second pass: one directory per cell that has keywords, made for a wave
// of cells at once and appended to `out` in cell order; each cell's
// place goes to `cells`, the cell table.
Status WriteCells(const std::string& path, const PadInput& in, KeywordGenerator* generator,
                  Query::Internal::AttributeSource& source, const std::vector<int16_t>& index,
                  const std::vector<char16_t>& alphabet, const RangeTries& ranges,
                  uint64_t cellCount, std::vector<uint8_t>& cells, OutputFile& out,
                  const PadProgressCallback& progress, PadProgress& totals) {
  std::vector<CellDirectory> wave;
  for (uint64_t begin = 0; begin < cellCount; begin += kWaveCells) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kWaveCells, cellCount - begin));
    wave.assign(n, CellDirectory());
    ParallelFor(in.threads, n, [&](uint32_t w) {
      const uint64_t cell = begin + w;
      const uint32_t a = static_cast<uint32_t>(cell / in.categoryCount);
      const uint32_t c = static_cast<uint32_t>(cell % in.categoryCount);
      CellDirectory& d = wave[w];
      std::vector<uint32_t> ids;
      if (!in.cellNames(a, c, ids)) {
        d.status = Status::InvalidArgument("no names for " + CellName(a, c));
        return;
      }
      CellKeywords keywords(index, alphabet, in, SpillPrefix(path, "cell", cell), ranges.For(a));
      ForEachText(ids, *generator, source, d.skipped,
                  [&](uint32_t local, uint32_t, const Query::Internal::Keyword& k) {
                    keywords.AddName(local, k);
                  });
      keywords.Deepen();
      if (keywords.failed()) {
        d.status = SpillFailure(path);
        return;
      }
      std::map<std::string, std::string> keys;
      if (!keywords.Keys(keys)) return;
      if (!EncodeKeyDirectory(keys, &d.directory)) {
        d.status = Status::LimitExceeded("key directory of " + CellName(a, c) + " too large");
        return;
      }
      d.keywords = keys.size();
      d.deepKeywords = keywords.deepKeywords();
      d.spilledBytes = keywords.spilledBytes();
    });
    for (uint32_t w = 0; w < n; ++w) {
      CellDirectory& d = wave[w];
      if (!d.status.ok()) return d.status;
      totals.namesSkipped += d.skipped;
      totals.deepBytesSpilled += d.spilledBytes;
      if (!d.directory.empty()) {
        if (out.size() + d.directory.size() > kMaxFileSize) {
          return Status::LimitExceeded("pad file would reach 4 GiB");
        }
        uint8_t* cell = &cells[(begin + w) * fmt::kCellSize];
        Query::Utility::EncodeU32(static_cast<uint32_t>(out.size()),
                                  cell + fmt::kCellDirOffsetOffset);
        Query::Utility::EncodeU32(static_cast<uint32_t>(d.directory.size()),
                                  cell + fmt::kCellDirLengthOffset);
        if (!out.Append(d.directory.data(), d.directory.size())) {
          return out.WriteError("the pad file");
        }
        totals.keywordsWritten += d.keywords;
        totals.deepKeywordsWritten += d.deepKeywords;
      }
      ++totals.cellsDone;
      if (progress) progress(totals);
    }
  }
  return Status();
}

Status Write(const std::string& path, const PadInput& in, Query::Internal::AttributeSource& source,
             const PadProgressCallback& progress, PadResult& result) {
  PadProgress& totals = result.totals;
  uint64_t cellCount = 0;
  VN_RETURN_IF_FAILED(CheckInput(in, cellCount));

  Status status;
  Query::Internal::KeywordGeneratorConfig registry;
  KeywordGenerator* generator = ConfiguredGenerator(registry, in.generator, &status);
  if (generator == nullptr) return status;
  totals.cellCount = static_cast<uint32_t>(cellCount);

  {
    std::vector<uint64_t> uses;
    std::vector<bool> first;
    VN_RETURN_IF_FAILED(CountAlphabet(in, generator, source, uses, first));
    VN_RETURN_IF_FAILED(ChooseAlphabet(uses, first, result.alphabet));
  }
  const uint32_t alphabetSize = static_cast<uint32_t>(result.alphabet.size());
  totals.alphabetSize = alphabetSize;
  std::vector<int16_t> index(kUnitCount, kNotInAlphabet);
  for (uint32_t j = 0; j < alphabetSize; ++j) {
    index[result.alphabet[j]] = static_cast<int16_t>(j);
  }

  const uint32_t cellTableOffset = fmt::kAlphabetOffset + fmt::kAlphabetCharSize * alphabetSize +
                                   (in.deepThreshold != 0 ? fmt::kDeepBlockSize : 0);
  const std::vector<uint8_t> head = PadHead(in, result.alphabet, cellTableOffset);
  std::vector<uint8_t> cells(static_cast<size_t>(cellCount * fmt::kCellSize), 0);

  OutputFile out;
  VN_RETURN_IF_FAILED(out.Open(path));
  if (!out.Append(head.data(), head.size()) || !out.Append(cells.data(), cells.size())) {
    return out.WriteError("the pad file");
  }
  RangeTries ranges;
  VN_RETURN_IF_FAILED(MakeRangeTries(path, in, generator, source, index, result.alphabet, ranges,
                                     totals.deepBytesSpilled));
  VN_RETURN_IF_FAILED(WriteCells(path, in, generator, source, index, result.alphabet, ranges,
                                 cellCount, cells, out, progress, totals));
  if (!out.PatchAndClose(cellTableOffset, cells.data(), cells.size())) {
    return out.WriteError("the pad file");
  }
  result.bytes = out.size();
  return Status();
}

}  // namespace

PadResult WritePad(const std::string& path, const PadInput& input,
                   Query::Internal::AttributeSource& source, const PadProgressCallback& progress) {
  PadResult result;
  result.status = OutOfMemoryAsStatus([&] { return Write(path, input, source, progress, result); });
  if (!result.ok()) result.alphabet.clear();
  return result;
}

}  // namespace Indexer
