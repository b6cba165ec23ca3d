// Writes the area term followers file (IndexFile::kHanziAreaTermNext,
// docs/formats/term_next.md "Areas", sfx/area_term_next_format.h, read by
// sfx/area_term_next_file.h): for each area below the root with a section
// of its own in the Chinese-character index, the term followers file
// (indexer/term_next_writer.h) of that section's names, with its terms and
// spans that make the area's allowed ranges whole spans. An area whose
// section holds no keyword of `threshold` names is left out.
#ifndef VN_INDEXER_AREA_TERM_NEXT_WRITER_H_
#define VN_INDEXER_AREA_TERM_NEXT_WRITER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "indexer/suffix_index_writer.h"
#include "indexer/term_next_writer.h"
#include "indexer/write_result.h"
#include "mapdata/attribute_source.h"

namespace Indexer {

struct AreaTermNextSection {
  uint32_t area = 0;  // its index in the area data; ascending, unique
  // The names of the section (any order, repeats taken once).
  std::vector<uint32_t> nameIds;
  // The bounds of the spans, ascending from 0 to nameCount: every bound of
  // the area's allowed ranges among them.
  std::vector<uint32_t> spanBounds;
  // The terms of a keyword in the section (TermNextInput::terms).
  std::function<void(const std::u16string& keyword, std::vector<std::u16string>& terms)> terms;
};

struct AreaTermNextInput {
  uint64_t suffixIndexSize = 0;
  uint64_t suffixIndexStamp = 0;
  uint32_t nameCount = 0;
  IndexGenerator generator;
  uint32_t threshold = 128;
  uint32_t maxLength = 6;  // 1 .. 8
  std::vector<AreaTermNextSection> sections;
};

struct AreaTermNextTotals {
  uint32_t areas = 0;      // served
  uint64_t keywords = 0;   // records of every area
  uint64_t followers = 0;  // follower entries
};

struct AreaTermNextResult : WriteResult {
  AreaTermNextTotals totals;
};

// The file's bytes into *out; false (out untouched) when refused, the
// status saying why: EncodeTermNext's for a section, kInvalidArgument for
// areas not ascending, kLimitExceeded for a file of 4 GiB or more.
bool EncodeAreaTermNext(const AreaTermNextInput& input, Query::Internal::AttributeSource& source,
                        std::string* out, AreaTermNextResult* result);

// Writes EncodeAreaTermNext(input) to `path`, replacing the file.
AreaTermNextResult WriteAreaTermNext(const std::string& path, const AreaTermNextInput& input,
                                     Query::Internal::AttributeSource& source);

}  // namespace Indexer

#endif  // VN_INDEXER_AREA_TERM_NEXT_WRITER_H_
