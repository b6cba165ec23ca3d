#include "indexer/range_keys_writer.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "indexer/file_encoding.h"
#include "indexer/key_directory_writer.h"
#include "keyword/keyword.h"
#include "keyword/keyword_generator_config.h"
#include "sfx/range_keys_format.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace fmt = Query::Internal::RangeKeysFormat;
namespace sx = Query::Internal::SuffixIndexFormat;

// Every name's text once, as units.
struct Texts {
  std::vector<char16_t> units;
  std::vector<uint32_t> starts;  // nameCount + 1
};

Status GenerateTexts(const RangeKeysInput& in, Query::Internal::AttributeSource& source, Texts& t) {
  if (in.nameCount > sx::kMaxNameId + 1)
    return Status::LimitExceeded("name count " + std::to_string(in.nameCount) +
                                 " is more than 2^24");
  Status status;
  Query::Internal::KeywordGeneratorConfig registry;
  Query::Internal::KeywordGenerator* generator =
      ConfiguredGenerator(registry, in.generator, &status);
  if (generator == nullptr) return status;
  t.starts.reserve(size_t{in.nameCount} + 1);
  Query::Internal::Keyword keyword;
  for (uint32_t id = 0; id < in.nameCount; ++id) {
    t.starts.push_back(static_cast<uint32_t>(t.units.size()));
    keyword.length = 0;
    if (generator->Generate(source, id, keyword, false) != 0) continue;
    const uint32_t n = std::min(keyword.length, Query::Internal::kKeywordCapacity);
    t.units.insert(t.units.end(), keyword.text, keyword.text + n);
  }
  t.starts.push_back(static_cast<uint32_t>(t.units.size()));
  return Status();
}

// The keys of one section: walks its entries in suffix order, opening the
// prefixes of each suffix that the one before does not share and closing
// those it does not share with the next; a prefix's range is complete when
// it closes. A child whose parent's count is not known yet waits at the
// parent's length.
class SectionKeys {
 public:
  SectionKeys(const RangeKeysInput& in, const Texts& texts) : in_(in), texts_(texts) {}

  Status Collect(PageMinimaEntries& entries, uint32_t section,
                 std::map<std::string, std::string>& keys) {
    keys_ = &keys;
    const uint32_t n = entries.EntryCount(section);
    std::vector<uint32_t> values(std::min<uint32_t>(n, 1u << 16));
    open_ = 0;
    prev_ = nullptr;
    prevLength_ = 0;
    for (uint32_t at = 0; at < n;) {
      const uint32_t k = std::min<uint32_t>(n - at, static_cast<uint32_t>(values.size()));
      if (!entries.Read(section, at, k, values.data()))
        return Status::IoError("entries of section " + std::to_string(section) + " cannot be read");
      for (uint32_t j = 0; j < k; ++j) VN_RETURN_IF_FAILED(Next(at + j, values[j]));
      at += k;
    }
    Close(0, n);
    return Status();
  }

 private:
  struct Run {
    char16_t unit;
    uint32_t count;
  };
  struct Pending {
    uint32_t begin, end;
    const char16_t* units;  // the key's, at the front
    std::vector<Run> runs;  // of its children
  };

  Status Next(uint32_t i, uint32_t value) {
    const uint32_t id = value >> 8, pos = value & 0xFF;
    if (id + 1 >= texts_.starts.size())
      return Status::Corrupt("entry " + std::to_string(i) + " names name " + std::to_string(id) +
                             ", past the texts");
    const uint32_t length = texts_.starts[id + 1] - texts_.starts[id];
    if (pos >= length)
      return Status::Corrupt("entry " + std::to_string(i) + " begins past its name's text");
    const char16_t* suffix = texts_.units.data() + texts_.starts[id] + pos;
    // One unit past the longest key: the runs of a key of that length.
    const uint32_t m = std::min(length - pos, fmt::kMaxKeyUnits + 1);
    uint32_t common = 0;
    const uint32_t shorter = std::min(m, prevLength_);
    while (common < shorter && suffix[common] == prev_[common]) ++common;
    Close(common, i);
    for (uint32_t d = common + 1; d <= m; ++d) {
      if (starts_.size() <= d) {
        starts_.resize(d + 1);
        openers_.resize(d + 1);
        pending_.resize(d + 1);
        runs_.resize(d + 1);
      }
      starts_[d] = i;
      openers_[d] = suffix;
      pending_[d].clear();
      runs_[d].clear();
    }
    open_ = m;
    prev_ = suffix;
    prevLength_ = m;
    return Status();
  }

  bool Holds(uint32_t d, uint32_t count) const {
    return d <= in_.depth || (in_.threshold > 0 && count > in_.threshold);
  }

  // Closes the prefixes longer than `keep` units at entry `end`.
  void Close(uint32_t keep, uint32_t end) {
    for (; open_ > keep; --open_) {
      const uint32_t d = open_, b = starts_[d];
      if (d >= 2) runs_[d - 1].push_back({openers_[d][d - 1], end - b});
      if (d > fmt::kMaxKeyUnits) continue;  // only its parent's run
      // A held prefix of few entries has no keys for its children: a
      // binary search inside it reads few texts. It is a key with runs.
      if (Holds(d, end - b) && end - b > in_.minParentEntries) {
        for (const Pending& p : pending_[d]) Emit(p.begin, p.end, d + 1, p.units, &p.runs);
        Emit(b, end, d, openers_[d], nullptr);  // its parent holds it too
      } else if (d == 1) {
        Emit(b, end, d, openers_[d], &runs_[d]);  // the root holds every child
      } else {
        pending_[d - 1].push_back({b, end, openers_[d], std::move(runs_[d])});
      }
      pending_[d].clear();
      runs_[d].clear();
    }
  }

  // A key's value: its range, and for a key whose children are not held
  // (`runs` given) the unit after it and number of entries of each child,
  // when they fit a value.
  void Emit(uint32_t begin, uint32_t end, uint32_t d, const char16_t* units,
            const std::vector<Run>* runs) {
    const uint32_t count = end - begin;
    // A held key the section's directory has gains nothing here; a key
    // not held gains its runs.
    if (runs == nullptr && d <= in_.keyDepth && count >= in_.minKeyCount) return;
    std::string key(2 * size_t{d}, '\0');
    for (uint32_t u = 0; u < d; ++u) {
      key[2 * u] = static_cast<char>(units[u] >> 8);
      key[2 * u + 1] = static_cast<char>(units[u] & 0xFF);
    }
    const bool fits = runs != nullptr && runs->size() <= fmt::kMaxRuns &&
                      std::all_of(runs->begin(), runs->end(),
                                  [](const Run& r) { return r.count <= fmt::kMaxRunCount; });
    std::string value;
    AppendU32(value, begin);
    AppendU32(value, end | (fits ? fmt::kRunsFlag : 0));
    if (fits) {
      for (const Run& r : *runs) {
        AppendU16(value, r.unit);
        AppendU16(value, static_cast<uint16_t>(r.count));
      }
    }
    (*keys_)[key] = value;
  }

  const RangeKeysInput& in_;
  const Texts& texts_;
  std::map<std::string, std::string>* keys_ = nullptr;
  std::vector<uint32_t> starts_;
  std::vector<const char16_t*> openers_;  // the suffix that opened each length
  std::vector<std::vector<Pending>> pending_;
  std::vector<std::vector<Run>> runs_;  // of the children closed at each open length
  uint32_t open_ = 0;
  const char16_t* prev_ = nullptr;
  uint32_t prevLength_ = 0;
};

Status Encode(const RangeKeysInput& in, Query::Internal::AttributeSource& source,
              PageMinimaEntries& entries, std::string& bytes, RangeKeysResult& result) {
  Texts texts;
  VN_RETURN_IF_FAILED(GenerateTexts(in, source, texts));
  const uint32_t sections = entries.SectionCount();
  std::vector<std::string> directories(sections);
  for (uint32_t s = 0; s < sections; ++s) {
    if (entries.EntryCount(s) == 0) continue;
    std::map<std::string, std::string> keys;
    SectionKeys collect(in, texts);
    VN_RETURN_IF_FAILED(collect.Collect(entries, s, keys));
    if (keys.empty()) continue;
    if (!EncodeKeyDirectory(keys, &directories[s]))
      return Status::LimitExceeded("key directory of section " + std::to_string(s) +
                                   " passes its limit");
    result.totals.keys += keys.size();
    ++result.totals.sections;
  }
  uint64_t size = fmt::kHeaderSize + uint64_t{fmt::kRecordSize} * sections;
  for (const std::string& d : directories) size += d.size();
  if (size > kMaxFileSize)
    return Status::LimitExceeded("range keys file would reach " + std::to_string(size) +
                                 " bytes, more than the " + std::to_string(kMaxFileSize) +
                                 " a file may hold");
  std::string b;
  b.reserve(static_cast<size_t>(size));
  b.append(fmt::kMagic, sizeof fmt::kMagic);
  AppendU32(b, fmt::kVersion);
  AppendU64(b, in.suffixIndexSize);
  AppendU64(b, in.suffixIndexStamp);
  AppendU32(b, sections);
  AppendU32(b, in.depth);
  AppendU32(b, in.threshold);
  AppendU32(b, fmt::kHeaderSize);
  AppendU64(b, 0);
  uint64_t at = fmt::kHeaderSize + uint64_t{fmt::kRecordSize} * sections;
  for (const std::string& d : directories) {
    AppendU32(b, d.empty() ? 0 : static_cast<uint32_t>(at));
    AppendU32(b, static_cast<uint32_t>(d.size()));
    at += d.size();
  }
  for (const std::string& d : directories) b += d;
  bytes.swap(b);
  return Status();
}

}  // namespace

bool EncodeRangeKeys(const RangeKeysInput& input, Query::Internal::AttributeSource& source,
                     PageMinimaEntries& entries, std::string* out, RangeKeysResult* result) {
  RangeKeysResult r;
  std::string bytes;
  r.status = OutOfMemoryAsStatus([&] { return Encode(input, source, entries, bytes, r); });
  const bool ok = r.status.ok();
  if (ok) out->swap(bytes);
  if (result != nullptr) *result = std::move(r);
  return ok;
}

RangeKeysResult WriteRangeKeys(const std::string& path, const RangeKeysInput& input,
                               Query::Internal::AttributeSource& source,
                               PageMinimaEntries& entries) {
  return WriteEncoded<RangeKeysResult>(path, [&](std::string* bytes, RangeKeysResult* r) {
    return EncodeRangeKeys(input, source, entries, bytes, r);
  });
}

}  // namespace Indexer
