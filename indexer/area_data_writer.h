// Writes the area data file (IndexFile::kAreaData, docs/formats/area_data.md,
// read by area/area_hierarchy.h and area/area_code_lookup.h) from an area tree.
//
// The records are written in depth-first pre-order from the root, each
// area's children in the order they appear in the input. The code
// directory maps these keys to the ascending list of records they name:
//   - the area's full decimal code ("%d"), for every code but 0;
//   - for a positive code, the code without its trailing zeros, when that
//     differs ("110000" also as "11");
//   - for a positive code under a parent with a positive code, the digits
//     that follow the parent's code without trailing zeros, when the
//     area's own shortened code starts with it ("110105" under "110100"
//     also as "05"), so that a province code followed by a fragment finds
//     the area inside the province; a fragment that would name more areas
//     than a value holds (national data repeats "01", "05" under hundreds
//     of parents) is left out of that key, so that only full codes and
//     shortened codes find those areas;
//   - every key of `extraKeys`.
#ifndef VN_INDEXER_AREA_DATA_WRITER_H_
#define VN_INDEXER_AREA_DATA_WRITER_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "indexer/write_result.h"

namespace Indexer {

struct AreaEntry {
  int32_t code = 0;                    // decimal area code; 0: none (usually the root)
  int32_t parent = -1;                 // index of the parent in the input; -1: the root
  int32_t level = 0;                   // administrative level, kept for tools
  std::vector<std::string> names;      // texts without NUL bytes
  std::vector<std::string> extraKeys;  // further non-empty keys
};

// The code directory keys and their record lists for `areas`, records
// numbered in file order. Empty when the tree is refused (see below).
std::map<std::string, std::vector<uint32_t>> AreaCodeKeys(const std::vector<AreaEntry>& areas);

// Replaces `*out` with the file's bytes. False, with `*out` empty, unless
// exactly one area has parent -1, every other parent is the index of an
// area of the input and every area descends from the root; also when a
// subtree holds more than 65535 areas besides its root, a name holds a NUL
// byte, an extra key is empty, or codes and extra keys alone name more
// than 63 areas under one key.
bool EncodeAreaData(const std::vector<AreaEntry>& areas, std::string* out);

// Writes EncodeAreaData(areas) to `path`, replacing the file. Fails when
// the tree is refused or the file cannot be written completely.
WriteResult WriteAreaData(const std::string& path, const std::vector<AreaEntry>& areas);

}  // namespace Indexer

#endif  // VN_INDEXER_AREA_DATA_WRITER_H_
