// Lines of the output made on several threads and written in their order:
// turning records into JSON (numbers to text above all) is most of the
// time after the second pass.
#ifndef VN_IMPORTER_ORDERED_LINES_H_
#define VN_IMPORTER_ORDERED_LINES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/status.h"
#include "importer/pending_file.h"

namespace Importer {

// Writes the text of items 0 .. count-1 to `out`, in that order, each
// followed by a line end; `make(i, text, dropped)` gives item i's text
// (lines of its own may be joined by '\n') and adds to `dropped`. `jobs`
// threads make the texts of a block of items at a time; `dropped` is the
// sum of theirs.
VnBase::Status WriteOrderedLines(
    size_t count, unsigned jobs,
    const std::function<VnBase::Status(size_t, std::string&, uint64_t&)>& make, PendingFile& out,
    uint64_t& dropped);

}  // namespace Importer

#endif  // VN_IMPORTER_ORDERED_LINES_H_
