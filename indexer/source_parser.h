// The JSON Lines source reader (format: docs/source-format.md). One JSON
// object per line, an area or a feature; blank lines are skipped. A line
// that does not parse, lacks a required field, has a field of the wrong
// type or an unknown field is a fault: it is reported with its line number
// and skipped, or, in strict mode, ends the reading.
//
// Only the form of each line is checked here; what needs the whole source
// or the build configuration (unknown category codes, area codes, text
// lengths in the map data's code page) is checked when the index set is
// planned (indexer/index_builder_plan.h).
#ifndef VN_INDEXER_SOURCE_PARSER_H_
#define VN_INDEXER_SOURCE_PARSER_H_

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "indexer/source_model.h"

namespace Indexer {

enum class SourceLineKind { kBlank, kArea, kFeature, kFault };

// Parses one line (without its line end; a trailing '\r' is ignored).
// kArea fills `area`, kFeature fills `feature`, kFault sets `error`; the
// other outputs are left as they were. `lineNumber` is stored into the
// record for later messages.
SourceLineKind ParseSourceLine(const std::string& line, uint32_t lineNumber,
                               SourceArea& area, SourceFeature& feature,
                               std::string& error);

struct SourceReadResult {
  bool ok = false;       // false: unreadable input, or a fault in strict mode
  uint32_t lines = 0;    // lines read
  uint32_t skipped = 0;  // faulty lines left out
  std::vector<SourceIssue> issues;
};

// Appends every good line of `in` to `data`. Stops at the first fault
// when `strict`.
SourceReadResult ReadSource(std::istream& in, bool strict, SourceData& data);

// The same for a file; a file that cannot be opened gives ok false with
// one issue at line 0.
SourceReadResult ReadSourceFile(const std::string& path, bool strict,
                                SourceData& data);

}  // namespace Indexer

#endif  // VN_INDEXER_SOURCE_PARSER_H_
