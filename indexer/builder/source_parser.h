// The JSON Lines source reader (format: docs/source-format.md). One JSON
// object per line, an area or a feature; blank lines are skipped. A line
// that does not parse, lacks a required field, has a field of the wrong
// type or an unknown field is a fault: it is reported with its line number
// and skipped, or, in strict mode, ends the reading.
//
// Only the form of each line is checked here; what needs the whole source
// or the build configuration (unknown category codes, area codes, text
// lengths in the map data's code page) is checked when the index set is
// planned (indexer/builder/plan.h).
#ifndef VN_INDEXER_BUILDER_SOURCE_PARSER_H_
#define VN_INDEXER_BUILDER_SOURCE_PARSER_H_

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "indexer/builder/source_model.h"

namespace Indexer {

enum class SourceLineKind { kBlank, kArea, kFeature, kFault };

// Longest source line, in bytes without its line end: the largest record
// the format allows (65535 points, 98 attributes of 255 bytes) fits with
// room to spare. A longer line is a fault, found without holding it.
constexpr size_t kMaxSourceLineBytes = 16u << 20;
// Deepest nesting of arrays and objects in a line; a record needs 4.
constexpr uint32_t kMaxSourceNesting = 16;

// Parses one line (without its line end; a trailing '\r' is ignored).
// kArea fills `area`, kFeature fills `feature`, kFault sets `error`; the
// other outputs are left as they were. `lineNumber` is stored into the
// record for later messages. Never throws: a line too long, nested too
// deeply or too large to hold is a fault like any other.
SourceLineKind ParseSourceLine(const std::string& line, uint32_t lineNumber, SourceArea& area,
                               SourceFeature& feature, std::string& error);

// The lines of a stream, each at most kMaxSourceLineBytes long: a longer
// one is skipped to its end and answered as `tooLong`, with `line` empty.
class SourceLineReader {
 public:
  explicit SourceLineReader(std::istream& in) : in_(in) {}
  // False at the end of the stream.
  bool Next(std::string& line, bool& tooLong);
  bool bad() const { return in_.bad(); }

 private:
  bool Fill();

  std::istream& in_;
  std::vector<char> buffer_ = std::vector<char>(1 << 20);
  size_t begin_ = 0, end_ = 0;
};

// The message of a line longer than kMaxSourceLineBytes.
std::string SourceLineTooLongMessage();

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
SourceReadResult ReadSourceFile(const std::string& path, bool strict, SourceData& data);

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_SOURCE_PARSER_H_
