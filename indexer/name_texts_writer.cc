/*
 * Generates the text of each name id in order, packs the texts into one byte string behind a
 * header and an offset table, and hands that string over or writes it to a path. Encode collects
 * all texts as 16-bit units first, because the unit width and the section offsets depend on the
 * whole set. EncodeNameTexts wraps it so that a refusal leaves the caller's string alone, and
 * WriteNameTexts passes that encoder to the shared file writing helper.
 */
#include "indexer/name_texts_writer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "indexer/file_encoding.h"
#include "keyword/keyword.h"
#include "keyword/keyword_generator_config.h"
#include "sfx/name_texts_format.h"
#include "sfx/suffix_index_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace fmt = Query::Internal::NameTextsFormat;
namespace sx = Query::Internal::SuffixIndexFormat;

Status Encode(const NameTextsInput& in, Query::Internal::AttributeSource& source,
              std::string& bytes, NameTextsResult& result) {
  // Ids start at 0, so a count of kMaxNameId + 1 is still accepted.
  if (in.nameCount > sx::kMaxNameId + 1) {
    return Status::LimitExceeded("name count " + std::to_string(in.nameCount) +
                                 " is more than 2^24");
  }
  Status status;
  Query::Internal::KeywordGeneratorConfig registry;
  Query::Internal::KeywordGenerator* generator =
      ConfiguredGenerator(registry, in.generator, &status);
  if (generator == nullptr) return status;

  // Every text once, as units, with each name's start (and its flag).
  std::vector<char16_t> units;
  std::vector<uint32_t> starts;
  starts.reserve(size_t{in.nameCount} + 1);
  bool narrow = true;
  Query::Internal::Keyword keyword;
  for (uint32_t id = 0; id < in.nameCount; ++id) {
    const uint32_t start = static_cast<uint32_t>(units.size());
    keyword.length = 0;
    if (generator->Generate(source, id, keyword, false) != 0) {
      // A name without text keeps the current position as its start, so starts never decrease and
      // its length comes out as 0.
      starts.push_back(start | fmt::kNoTextFlag);
      ++result.totals.noText;
      continue;
    }
    starts.push_back(start);
    ++result.totals.names;
    // The reported length may exceed the capacity; the cut keeps the reads below inside
    // keyword.text.
    const uint32_t n = std::min(keyword.length, Query::Internal::kKeywordCapacity);
    for (uint32_t p = 0; p < n; ++p) narrow = narrow && keyword.text[p] < 0x100;
    // Two bytes a unit at most: the limit is checked on the wider form.
    if (2 * (uint64_t{units.size()} + n) >= fmt::kMaxTextsSize) {
      return Status::LimitExceeded("texts would reach " +
                                   std::to_string(2 * (uint64_t{units.size()} + n)) +
                                   " bytes, 2^31 or more");
    }
    units.insert(units.end(), keyword.text, keyword.text + n);
  }
  // One width serves the whole file: a single unit of 0x100 or more makes every text two bytes a
  // unit.
  const uint32_t unitBytes = narrow ? 1 : 2;
  const uint64_t textsSize = uint64_t{unitBytes} * units.size();
  // The table has one start more than there are names: 3 names put the texts at 48 + 4 * 4 = 64.
  const uint64_t textsOffset = fmt::kHeaderSize + uint64_t{fmt::kOffsetSize} * (in.nameCount + 1);
  const uint64_t size = textsOffset + textsSize;
  if (size > kMaxFileSize) {
    return Status::LimitExceeded("name text file would reach " + std::to_string(size) +
                                 " bytes, more than the " + std::to_string(kMaxFileSize) +
                                 " a file may hold");
  }

  std::string b;
  b.reserve(static_cast<size_t>(size));
  b.append(fmt::kMagic, sizeof fmt::kMagic);
  AppendU32(b, fmt::kVersion);
  AppendU64(b, in.suffixIndexSize);
  AppendU64(b, in.suffixIndexStamp);
  AppendU32(b, in.nameCount);
  AppendU32(b, unitBytes);
  AppendU32(b, fmt::kHeaderSize);
  AppendU32(b, static_cast<uint32_t>(textsOffset));
  AppendU32(b, static_cast<uint32_t>(textsSize));
  AppendU32(b, 0);
  // Starts were counted in units: scaled to bytes, the flag kept.
  for (uint32_t s : starts)
    AppendU32(b, ((s & fmt::kStartMask) * unitBytes) | (s & fmt::kNoTextFlag));
  // The closing start ends the last name. Texts "ab", none, "c" at one byte a unit give 0, 2 with
  // the flag, 2, 3.
  AppendU32(b, static_cast<uint32_t>(textsSize));
  for (char16_t u : units) {
    // Wide units go high byte first: 0x1EA1 becomes 1E A1.
    if (unitBytes == 2) b.push_back(static_cast<char>(u >> 8));
    b.push_back(static_cast<char>(u & 0xFF));
  }
  result.totals.unitBytes = unitBytes;
  result.totals.textBytes = textsSize;
  bytes.swap(b);
  return Status();
}

}  // namespace

bool EncodeNameTexts(const NameTextsInput& input, Query::Internal::AttributeSource& source,
                     std::string* out, NameTextsResult* result) {
  NameTextsResult r;
  std::string bytes;
  r.status = OutOfMemoryAsStatus([&] { return Encode(input, source, bytes, r); });
  const bool ok = r.status.ok();
  if (ok) out->swap(bytes);
  // Handed over on failure too, when the totals may cover only the names reached.
  if (result != nullptr) *result = std::move(r);
  return ok;
}

NameTextsResult WriteNameTexts(const std::string& path, const NameTextsInput& input,
                               Query::Internal::AttributeSource& source) {
  return WriteEncoded<NameTextsResult>(path, [&](std::string* bytes, NameTextsResult* r) {
    return EncodeNameTexts(input, source, bytes, r);
  });
}

}  // namespace Indexer
