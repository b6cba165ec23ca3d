#include "indexer/char_postings_writer.h"

#include <algorithm>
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

// The postings of every position of the names' texts, in name and
// position order, with the unit at each; ok when every position is
// marked and the limits hold.
struct Positions {
  std::vector<uint32_t> postings;
  std::vector<char16_t> units;
};

Status CollectPositions(const CharPostingsInput& in, Query::Internal::KeywordGenerator& g,
                        Query::Internal::AttributeSource& source, Positions& out,
                        CharPostingsResult& result) {
  std::vector<uint32_t> ids = in.nameIds;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (!ids.empty() && ids.back() > sx::kMaxNameId) {
    return Status::InvalidArgument("name id " + std::to_string(ids.back()) + " is 2^24 or more");
  }
  if (!ids.empty() && ids.back() >= in.nameCount) {
    return Status::InvalidArgument("name id " + std::to_string(ids.back()) +
                                   " is not below the name count " + std::to_string(in.nameCount));
  }
  Query::Internal::Keyword keyword;
  for (uint32_t id : ids) {
    if (g.Generate(source, id, keyword, true) != 0) {
      ++result.totals.namesSkipped;
      continue;
    }
    ++result.totals.names;
    const uint32_t length = std::min(keyword.length, Query::Internal::kKeywordCapacity);
    for (uint32_t p = 0; p < length; ++p) {
      if (keyword.suffixStart[p] == 0) {
        return Status::Unsupported("position " + std::to_string(p) + " of name " +
                                   std::to_string(id) + "'s text is not marked as a suffix start");
      }
    }
    const uint64_t bytes =
        fmt::kHeaderSize + uint64_t{fmt::kPostingSize} * (out.postings.size() + length);
    if (bytes > kMaxFileSize) return TooLarge(bytes);
    for (uint32_t p = 0; p < length; ++p) {
      out.postings.push_back(sx::EntryValue(id, p));
      out.units.push_back(keyword.text[p]);
    }
  }
  return Status();
}

Status Encode(const CharPostingsInput& in, Query::Internal::AttributeSource& source,
              std::string& bytes, CharPostingsResult& result) {
  if (in.nameCount > sx::kMaxNameId + 1) {
    return Status::LimitExceeded("name count " + std::to_string(in.nameCount) +
                                 " is more than 2^24");
  }
  Status status;
  Query::Internal::KeywordGeneratorConfig registry;
  Query::Internal::KeywordGenerator* generator =
      ConfiguredGenerator(registry, in.generator, &status);
  if (generator == nullptr) return status;
  Positions all;
  VN_RETURN_IF_FAILED(CollectPositions(in, *generator, source, all, result));

  // Grouped by unit, each group keeping the name and position order (a
  // counting sort), so each run ascends.
  std::vector<uint32_t> first(kUnitCount + 1, 0);
  for (char16_t u : all.units) ++first[u + 1u];
  uint32_t units = 0;
  for (uint32_t u = 0; u < kUnitCount; ++u) {
    units += first[u + 1] != 0;
    first[u + 1] += first[u];
  }
  const uint64_t tableBytes = uint64_t{fmt::kCharacterRecordSize} * units;
  const uint64_t size =
      fmt::kHeaderSize + tableBytes + uint64_t{fmt::kPostingSize} * all.postings.size();
  if (size > kMaxFileSize) return TooLarge(size);
  const uint32_t postingsOffset = static_cast<uint32_t>(fmt::kHeaderSize + tableBytes);

  std::string b;
  b.reserve(static_cast<size_t>(size));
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
  std::vector<uint32_t> grouped(all.postings.size());
  std::vector<uint32_t>& next = first;  // the next index of each unit's run
  for (size_t i = 0; i < all.postings.size(); ++i) grouped[next[all.units[i]]++] = all.postings[i];
  for (uint32_t posting : grouped) AppendU32(b, posting);

  result.totals.units = units;
  result.totals.postings = grouped.size();
  bytes.swap(b);
  return Status();
}

}  // namespace

bool EncodeCharPostings(const CharPostingsInput& input, Query::Internal::AttributeSource& source,
                        std::string* out, CharPostingsResult* result) {
  CharPostingsResult r;
  std::string bytes;
  r.status = OutOfMemoryAsStatus([&] { return Encode(input, source, bytes, r); });
  const bool ok = r.status.ok();
  if (ok) out->swap(bytes);
  if (result != nullptr) *result = std::move(r);
  return ok;
}

CharPostingsResult WriteCharPostings(const std::string& path, const CharPostingsInput& input,
                                     Query::Internal::AttributeSource& source) {
  return WriteEncoded<CharPostingsResult>(path, [&](std::string* bytes, CharPostingsResult* r) {
    return EncodeCharPostings(input, source, bytes, r);
  });
}

}  // namespace Indexer
