/*
 * Builds one file out of many: each section is handed to EncodeTermNext as an input of its own,
 * and the encoded results are laid end to end behind a header and a table of area, offset and
 * length. Encode does this in a local string, EncodeAreaTermNext turns its status into a bool and
 * a result, and WriteAreaTermNext passes that to WriteEncoded. The index size, stamp, generator
 * and limits are shared by the sections; the names, spans and terms are their own.
 */
#include "indexer/area_term_next_writer.h"

#include <utility>

#include "indexer/file_encoding.h"
#include "sfx/area_term_next_format.h"
#include "sfx/term_next_format.h"

using VnBase::Status;

namespace Indexer {
namespace {

namespace fmt = Query::Internal::AreaTermNextFormat;

// An encoded section held back until the number of parts, and with it the first offset, is known.
struct Part {
  uint32_t area;
  std::string bytes;
};

// Adds to `result` as it goes, so after a failure the totals still count the sections encoded
// before it.
Status Encode(const AreaTermNextInput& in, Query::Internal::AttributeSource& source,
              std::string& bytes, AreaTermNextResult& result) {
  if (in.sections.size() > fmt::kMaxAreas)
    return Status::InvalidArgument("more areas than the area data may hold");
  std::vector<Part> parts;
  for (size_t i = 0; i < in.sections.size(); ++i) {
    const AreaTermNextSection& s = in.sections[i];
    // Refuses repeats as well as disorder. The table follows this order, and skipping sections
    // keeps it ascending.
    if (i > 0 && s.area <= in.sections[i - 1].area)
      return Status::InvalidArgument("areas not ascending");
    TermNextInput one;
    one.suffixIndexSize = in.suffixIndexSize;
    one.suffixIndexStamp = in.suffixIndexStamp;
    one.nameCount = in.nameCount;
    one.generator = in.generator;
    one.nameIds = s.nameIds;
    one.spanBounds = s.spanBounds;
    one.threshold = in.threshold;
    one.maxLength = in.maxLength;
    one.terms = s.terms;
    std::string part;
    TermNextResult r;
    if (!EncodeTermNext(one, source, &part, &r))
      return std::move(r.status).In("area " + std::to_string(s.area));
    if (r.totals.keywords == 0) continue;  // nothing the texts do not answer as fast
    ++result.totals.areas;
    result.totals.keywords += r.totals.keywords;
    result.totals.followers += r.totals.followers;
    parts.push_back({s.area, std::move(part)});
  }
  const uint64_t table = fmt::kHeaderSize;
  uint64_t size = table + uint64_t{fmt::kAreaEntrySize} * parts.size();
  for (const Part& p : parts) size += p.bytes.size();
  // Checked before the buffer is reserved and before offsets and lengths are narrowed to 32 bits
  // below.
  if (size > kMaxFileSize) {
    return Status::LimitExceeded("area term followers file would reach " + std::to_string(size) +
                                 " bytes, more than the " + std::to_string(kMaxFileSize) +
                                 " a file may hold");
  }
  std::string o;
  o.reserve(static_cast<size_t>(size));
  o.append(fmt::kMagic, sizeof fmt::kMagic);
  AppendU32(o, fmt::kVersion);
  AppendU64(o, in.suffixIndexSize);
  AppendU64(o, in.suffixIndexStamp);
  AppendU32(o, in.nameCount);
  AppendU32(o, static_cast<uint32_t>(parts.size()));
  AppendU32(o, static_cast<uint32_t>(table));
  o.append(fmt::kZeroSize, '\0');
  // Offsets count from the start of the file: after a part of 100 bytes at `at`, the next begins
  // at `at` + 100.
  uint64_t at = table + uint64_t{fmt::kAreaEntrySize} * parts.size();
  for (const Part& p : parts) {
    AppendU32(o, p.area);
    AppendU32(o, static_cast<uint32_t>(at));
    AppendU32(o, static_cast<uint32_t>(p.bytes.size()));
    at += p.bytes.size();
  }
  for (const Part& p : parts) o += p.bytes;
  bytes.swap(o);
  return Status();
}

}  // namespace

bool EncodeAreaTermNext(const AreaTermNextInput& input, Query::Internal::AttributeSource& source,
                        std::string* out, AreaTermNextResult* result) {
  AreaTermNextResult r;
  std::string bytes;
  r.status = OutOfMemoryAsStatus([&] { return Encode(input, source, bytes, r); });
  const bool ok = r.status.ok();
  // Swapping on success alone leaves the caller's old bytes in place after a refusal.
  if (ok) out->swap(bytes);
  if (result != nullptr) *result = std::move(r);
  return ok;
}

AreaTermNextResult WriteAreaTermNext(const std::string& path, const AreaTermNextInput& input,
                                     Query::Internal::AttributeSource& source) {
  return WriteEncoded<AreaTermNextResult>(path, [&](std::string* bytes, AreaTermNextResult* r) {
    return EncodeAreaTermNext(input, source, bytes, r);
  });
}

}  // namespace Indexer
