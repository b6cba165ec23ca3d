#include "indexer/term_next_writer.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>

#include "indexer/file_encoding.h"
#include "keyword/keyword.h"
#include "keyword/keyword_generator_config.h"
#include "mapdata/little_endian.h"
#include "sfx/suffix_index_format.h"
#include "sfx/term_followers.h"
#include "sfx/term_next_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace fmt = Query::Internal::TermNextFormat;
namespace sx = Query::Internal::SuffixIndexFormat;

constexpr uint32_t kUnitCount = 0x10000;

// The distinct units of a text a held keyword may have, ascending.
void DistinctUnits(std::u16string_view text, std::u16string& out) {
  out.assign(text.begin(), text.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  out.erase(std::remove_if(out.begin(), out.end(), [](char16_t u) { return !fmt::IsHeldUnit(u); }),
            out.end());
}

struct Texts {
  std::vector<uint32_t> ids;     // ascending
  std::vector<uint32_t> spans;   // of each name
  std::vector<uint32_t> starts;  // ids.size() + 1 offsets into units
  std::u16string units;
  // Each text's DistinctUnits, taken once: every keyword a name matches
  // asks for them.
  std::vector<uint32_t> distinctStarts;
  std::u16string distinct;
  std::u16string_view Text(size_t i) const {
    return std::u16string_view(units).substr(starts[i], starts[i + 1] - starts[i]);
  }
  std::u16string_view Distinct(size_t i) const {
    return std::u16string_view(distinct).substr(distinctStarts[i],
                                                distinctStarts[i + 1] - distinctStarts[i]);
  }
  void TakeDistinct() {
    distinctStarts.assign(1, 0);
    std::u16string one;
    for (size_t i = 0; i < ids.size(); ++i) {
      DistinctUnits(Text(i), one);
      distinct += one;
      distinctStarts.push_back(static_cast<uint32_t>(distinct.size()));
    }
  }
};

// Whether `text` holds the terms in order, each beginning after the start
// of the one before (as the search's counts take them).
bool HoldsTerms(std::u16string_view text, const std::vector<std::u16string>& terms) {
  size_t from = 0;
  for (const std::u16string& t : terms) {
    const size_t at = text.find(t, from);
    if (at == std::u16string_view::npos) return false;
    from = at + 1;
  }
  return true;
}

class Encoder {
 public:
  Encoder(const TermNextInput& in, const Texts& t) : in_(in), t_(t) {}

  void Run() {
    std::vector<uint32_t> ub(kUnitCount, 0);
    for (size_t i = 0; i < t_.ids.size(); ++i)
      for (char16_t u : t_.Distinct(i)) ++ub[u];
    // Each list at its size: they are most of the writer's memory.
    std::vector<std::vector<uint32_t>> lists(kUnitCount);
    for (uint32_t u = 0; u < kUnitCount; ++u)
      if (ub[u] >= in_.threshold) lists[u].reserve(ub[u]);
    for (size_t i = 0; i < t_.ids.size(); ++i)
      for (char16_t u : t_.Distinct(i))
        if (ub[u] >= in_.threshold) lists[u].push_back(static_cast<uint32_t>(i));
    for (uint32_t u = 0; u < kUnitCount; ++u) {
      if (lists[u].size() < in_.threshold) continue;
      std::vector<uint32_t> m;
      m.swap(lists[u]);
      const std::u16string keyword(1, static_cast<char16_t>(u));
      std::vector<std::u16string> terms;
      in_.terms(keyword, terms);
      Visit(keyword, terms, m);
    }
  }

  struct Record {
    std::u16string keyword;
    std::string bytes;
  };
  // Given each record as it is made: in keyword order, since each
  // keyword is emitted before its extensions and they in unit order.
  std::function<void(Record&)> sink;
  uint64_t followers = 0;

 private:
  // Writes the record of `keyword` (matched by the names at `m`, indexes
  // into the texts) and extends it.
  // `terms`: the keyword's. A keyword one unit longer keeps every term but
  // the last, which alone reaches the keyword's end and may grow: the
  // segments from its start on are those of the last term and the unit.
  void Visit(const std::u16string& keyword, const std::vector<std::u16string>& terms,
             const std::vector<uint32_t>& m) {
    Emit(keyword, terms, m);
    if (keyword.size() >= in_.maxLength || terms.empty()) return;
    // An extension is matched only by names holding its unit: the units
    // at least `threshold` of them hold are the candidates.
    std::vector<char16_t> touched;
    for (uint32_t i : m)
      for (char16_t u : t_.Distinct(i))
        if (ub_[u]++ == 0) touched.push_back(u);
    std::sort(touched.begin(), touched.end());
    std::vector<char16_t> candidates;
    std::vector<std::vector<std::u16string>> childTerms;
    for (char16_t u : touched) {
      if (ub_[u] >= in_.threshold) {
        slot_[u] = static_cast<int32_t>(candidates.size());
        candidates.push_back(u);
        std::vector<std::u16string> tail;
        in_.terms(terms.back() + u, tail);
        childTerms.emplace_back(terms.begin(), terms.end() - 1);
        childTerms.back().insert(childTerms.back().end(), tail.begin(), tail.end());
      }
      ub_[u] = 0;
    }
    std::vector<std::vector<uint32_t>> lists(candidates.size());
    for (uint32_t i : m) {
      const std::u16string_view text = t_.Text(i);
      for (char16_t u : t_.Distinct(i)) {
        const int32_t k = slot_[u];
        if (k >= 0 && HoldsTerms(text, childTerms[k])) lists[k].push_back(i);
      }
    }
    for (char16_t u : candidates) slot_[u] = -1;
    for (size_t k = 0; k < candidates.size(); ++k) {
      if (lists[k].size() < in_.threshold) continue;
      std::vector<uint32_t> child;
      child.swap(lists[k]);
      Visit(keyword + candidates[k], childTerms[k], child);
    }
  }

  void Emit(const std::u16string& keyword, const std::vector<std::u16string>& terms,
            const std::vector<uint32_t>& m) {
    const uint32_t spanCount = static_cast<uint32_t>(in_.spanBounds.size() - 1);
    std::vector<uint32_t> names(spanCount, 0);
    std::vector<uint64_t> pairs;  // span << 16 | unit, one per name and follower
    std::vector<char16_t> after;
    std::u16string text;
    for (uint32_t i : m) {
      const uint32_t span = t_.spans[i];
      ++names[span];
      text.assign(t_.Text(i));
      Query::Internal::TermFollowers::OfText(text, terms, after);
      for (char16_t c : after) pairs.push_back(uint64_t{span} << 16 | c);
    }
    std::sort(pairs.begin(), pairs.end());
    struct Counted {
      char16_t unit;
      uint32_t names;
    };
    std::vector<std::vector<Counted>> lists(spanCount);
    for (size_t i = 0; i < pairs.size();) {
      size_t j = i;
      while (j < pairs.size() && pairs[j] == pairs[i]) ++j;
      lists[pairs[i] >> 16].push_back(
          {static_cast<char16_t>(pairs[i] & 0xFFFF), static_cast<uint32_t>(j - i)});
      i = j;
    }
    Record r;
    r.keyword = keyword;
    uint32_t first = 0;
    for (uint32_t s = 0; s < spanCount; ++s) {
      // Stable: equal counts stay in unit order.
      std::stable_sort(lists[s].begin(), lists[s].end(),
                       [](const Counted& a, const Counted& b) { return a.names > b.names; });
      AppendU32(r.bytes, names[s]);
      AppendU32(r.bytes, static_cast<uint32_t>(lists[s].size()));
      AppendU32(r.bytes, first);
      first += static_cast<uint32_t>(lists[s].size());
    }
    for (uint32_t s = 0; s < spanCount; ++s) {
      for (const Counted& c : lists[s]) {
        AppendU16(r.bytes, c.unit);
        AppendU32(r.bytes, c.names);
      }
    }
    followers += first;
    sink(r);
  }

  const TermNextInput& in_;
  const Texts& t_;
  // Clear between the extensions of one keyword and the next.
  std::vector<uint32_t> ub_ = std::vector<uint32_t>(kUnitCount, 0);
  std::vector<int32_t> slot_ = std::vector<int32_t>(kUnitCount, -1);
};

Status CollectTexts(const TermNextInput& in, Query::Internal::KeywordGenerator& g,
                    Query::Internal::AttributeSource& source, Texts& out, TermNextResult& result) {
  std::vector<uint32_t> ids = in.nameIds;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (!ids.empty() && ids.back() >= in.nameCount) {
    return Status::InvalidArgument("name id " + std::to_string(ids.back()) +
                                   " is not below the name count " + std::to_string(in.nameCount));
  }
  Query::Internal::Keyword keyword;
  out.starts.push_back(0);
  for (uint32_t id : ids) {
    if (g.Generate(source, id, keyword, true) != 0) continue;
    const uint32_t length = std::min(keyword.length, Query::Internal::kKeywordCapacity);
    for (uint32_t p = 0; p < length; ++p) {
      if (keyword.suffixStart[p] == 0) {
        return Status::Unsupported("position " + std::to_string(p) + " of name " +
                                   std::to_string(id) + "'s text is not marked as a suffix start");
      }
    }
    ++result.totals.names;
    out.ids.push_back(id);
    const auto span = std::upper_bound(in.spanBounds.begin(), in.spanBounds.end(), id);
    out.spans.push_back(static_cast<uint32_t>(span - in.spanBounds.begin() - 1));
    out.units.append(keyword.text, length);
    out.starts.push_back(static_cast<uint32_t>(out.units.size()));
  }
  return Status();
}

// Adds `by` to the record offset of the keyword table entry at `entry`.
void MoveOffset(char* entry, uint64_t by) {
  uint8_t* at = reinterpret_cast<uint8_t*>(entry) + 2 * fmt::kMaxKeywordUnits;
  Query::Utility::EncodeU32(static_cast<uint32_t>(Query::Utility::DecodeU32(at) + by), at);
}

// The header and span bounds (`head`), then the keyword table (`table`)
// and the records' bytes (`records`); with a writer, each record's table
// entry (its offset counted from the first record's) and bytes go to it
// as the record is made instead, the entries' offsets to be moved on by
// `recordsOffset`.
struct Encoded {
  std::string head;
  std::string table;
  std::vector<std::string> records;
  uint64_t recordsOffset = 0;
};
using RecordWriter = std::function<bool(const std::string& entry, const std::string& bytes)>;

Status Encode(const TermNextInput& in, Query::Internal::AttributeSource& source,
              const RecordWriter& write, Encoded& file, TermNextResult& result) {
  const std::vector<uint32_t>& b = in.spanBounds;
  if (b.size() < 2 || b.size() - 1 > fmt::kMaxSpans || b.front() != 0 || b.back() != in.nameCount ||
      !std::is_sorted(b.begin(), b.end()))
    return Status::InvalidArgument("span bounds must ascend from 0 to the name count");
  if (in.maxLength < 1 || in.maxLength > fmt::kMaxKeywordUnits)
    return Status::InvalidArgument("keywords of 1 to 8 units only");
  if (in.threshold < 1) return Status::InvalidArgument("a threshold of at least one name");
  if (!in.terms) return Status::InvalidArgument("no terms of a keyword");
  Status status;
  Query::Internal::KeywordGeneratorConfig registry;
  Query::Internal::KeywordGenerator* generator =
      ConfiguredGenerator(registry, in.generator, &status);
  if (generator == nullptr) return status;
  Texts texts;
  VN_RETURN_IF_FAILED(CollectTexts(in, *generator, source, texts, result));
  texts.TakeDistinct();
  Encoder encoder(in, texts);
  // The keyword table with each record's offset from the first record's.
  uint64_t recordBytes = 0;
  uint32_t count = 0;
  bool ordered = true, written = true;
  std::u16string last;
  std::string entry;
  encoder.sink = [&](Encoder::Record& r) {
    if (count > 0 && !(last < r.keyword)) ordered = false;
    last = r.keyword;
    entry.clear();
    for (uint32_t i = 0; i < fmt::kMaxKeywordUnits; ++i)
      AppendU16(entry, i < r.keyword.size() ? r.keyword[i] : 0);
    AppendU32(entry, static_cast<uint32_t>(recordBytes));
    AppendU32(entry, static_cast<uint32_t>(r.bytes.size()));
    recordBytes += r.bytes.size();
    ++count;
    if (write) {
      written = written && write(entry, r.bytes);
    } else {
      file.table += entry;
      file.records.push_back(std::move(r.bytes));
    }
  };
  encoder.Run();
  texts = Texts();  // not needed for the file
  if (!ordered) return Status::InvalidArgument("term followers made out of keyword order");
  if (!written) return Status::IoError("cannot write the records to a scratch file");
  const uint32_t spanCount = static_cast<uint32_t>(b.size() - 1);
  const uint64_t keywordTable = fmt::kHeaderSize + 4ull * (spanCount + 1);
  const uint64_t recordsOffset = keywordTable + uint64_t{fmt::kKeywordEntrySize} * count;
  const uint64_t size = recordsOffset + recordBytes;
  if (size > kMaxFileSize) {
    return Status::LimitExceeded("term followers file would reach " + std::to_string(size) +
                                 " bytes, more than the " + std::to_string(kMaxFileSize) +
                                 " a file may hold");
  }
  file.recordsOffset = recordsOffset;
  for (size_t at = 0; at < file.table.size(); at += fmt::kKeywordEntrySize)
    MoveOffset(&file.table[at], recordsOffset);
  std::string& o = file.head;
  o.append(fmt::kMagic, sizeof fmt::kMagic);
  AppendU32(o, fmt::kVersion);
  AppendU64(o, in.suffixIndexSize);
  AppendU64(o, in.suffixIndexStamp);
  AppendU32(o, in.nameCount);
  AppendU32(o, in.threshold);
  AppendU32(o, in.maxLength);
  AppendU32(o, spanCount);
  AppendU32(o, count);
  AppendU32(o, fmt::kHeaderSize);
  AppendU32(o, static_cast<uint32_t>(keywordTable));
  AppendU32(o, static_cast<uint32_t>(recordsOffset));
  AppendU64(o, 0);
  for (uint32_t bound : b) AppendU32(o, bound);
  result.totals.keywords = count;
  result.totals.followers = encoder.followers;
  return Status();
}

}  // namespace

bool EncodeTermNext(const TermNextInput& input, Query::Internal::AttributeSource& source,
                    std::string* out, TermNextResult* result) {
  TermNextResult r;
  std::string bytes;
  r.status = OutOfMemoryAsStatus([&] {
    Encoded file;
    VN_RETURN_IF_FAILED(Encode(input, source, nullptr, file, r));
    bytes.swap(file.head);
    bytes += file.table;
    for (const std::string& record : file.records) bytes += record;
    return Status();
  });
  const bool ok = r.status.ok();
  if (ok) out->swap(bytes);
  if (result != nullptr) *result = std::move(r);
  return ok;
}

// The same bytes as EncodeTermNext, but the keyword table and the
// records' bytes (at 12 M names some 0.2 and 0.8 GB) go to two scratch
// files next to `path` as they are made and are copied from there after
// the head.
TermNextResult WriteTermNext(const std::string& path, const TermNextInput& input,
                             Query::Internal::AttributeSource& source) {
  TermNextResult r;
  struct Scratch {
    const std::string path;
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    ~Scratch() {
      if (f != nullptr) std::fclose(f);
      std::remove(path.c_str());
    }
    bool Put(const std::string& bytes) {
      return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
  };
  Scratch table{path + ".keywords"}, records{path + ".records"};
  for (const Scratch* s : {&table, &records}) {
    if (s->f == nullptr) {
      static_cast<WriteResult&>(r) = WriteFailure(Status::IoError("cannot create " + s->path));
      return r;
    }
  }
  Encoded file;
  r.status = OutOfMemoryAsStatus([&] {
    return Encode(
        input, source,
        [&](const std::string& entry, const std::string& bytes) {
          return table.Put(entry) && records.Put(bytes);
        },
        file, r);
  });
  if (!r.ok()) return r;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    static_cast<WriteResult&>(r) = WriteFailure(Status::IoError("cannot create " + path));
    return r;
  }
  bool ok = std::fwrite(file.head.data(), 1, file.head.size(), f) == file.head.size();
  uint64_t size = file.head.size();
  // The table's entries (a whole number of them in each buffer) with
  // their offsets moved on, then the records.
  std::vector<char> buffer(size_t{fmt::kKeywordEntrySize} << 15);
  for (Scratch* s : {&table, &records}) {
    ok = ok && std::fflush(s->f) == 0 && std::fseek(s->f, 0, SEEK_SET) == 0;
    while (ok) {
      const size_t n = std::fread(buffer.data(), 1, buffer.size(), s->f);
      if (n == 0) {
        ok = std::ferror(s->f) == 0;
        break;
      }
      if (s == &table) {
        for (size_t at = 0; at + fmt::kKeywordEntrySize <= n; at += fmt::kKeywordEntrySize)
          MoveOffset(&buffer[at], file.recordsOffset);
      }
      ok = std::fwrite(buffer.data(), 1, n, f) == n;
      size += n;
    }
  }
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    std::remove(path.c_str());
    static_cast<WriteResult&>(r) = WriteFailure(Status::IoError("cannot write " + path));
    return r;
  }
  r.bytes = size;
  return r;
}

}  // namespace Indexer
