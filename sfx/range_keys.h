// Query::Internal::RangeKeys: the range keys file beside a suffix index
// (FileFormat::kRangeKeys, sfx/range_keys_format.h), read in place through
// the index block cache. Optional: taken only while it was written for the
// suffix index as that file is now (size and stamp). A keyword's range in
// a section is then found by one directory lookup where the section's own
// directory leaves a binary search over its longest key's range; a search
// without it finds the same range.
//
// Used from one thread at a time, by the keypad search that owns it.
#ifndef VN_SFX_RANGE_KEYS_H_
#define VN_SFX_RANGE_KEYS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "mapdata/data_reader.h"

namespace Query {
namespace Internal {

// The index path with its suffix index ending replaced by the range keys
// ending; empty when the path lacks that ending.
std::string RangeKeysPath(const std::string& indexPath);

// A stretch of a key's range followed by one unit: `count` entries.
struct RangeKeyRun {
  char16_t unit;
  uint32_t count;
};

class RangeKeys {
 public:
  RangeKeys() = default;
  RangeKeys(const RangeKeys&) = delete;
  RangeKeys& operator=(const RangeKeys&) = delete;

  // Opens `path` when it holds the range keys of the suffix index open in
  // `suffixIndex` as that file is now, with `sectionCount` section
  // records. Closed, with the failure, otherwise (OpenWrittenFor's, or
  // corrupt at the field at fault: section count, table offset, a table
  // past the end of the file, reserved bytes not zero).
  VnBase::Status Open(const char* path, Utility::FileDataReader& suffixIndex,
                      uint32_t sectionCount);
  void Close();
  bool IsOpen() const { return open_; }

  // The longest prefix of `key` (`length` bytes on entry) held for section
  // record `record`, a section of `entries` entries: on success `length`
  // is the bytes it consumed and [begin, end) the entries beginning with
  // them; `hasRuns` tells whether `runs` holds the key's runs (every unit
  // that follows it in the range and its entries, ascending; the entries
  // whose suffix is the key come before them). False (nothing set) when
  // none is held, the record has no directory, or what is read is damaged:
  // a directory that does not attach or whose window passes the file's
  // end, a value of another size than 8 bytes and whole runs, runs without
  // the flag that records them, begin after end or end past `entries`,
  // runs not ascending, of no entry or of more entries than the range.
  bool Lookup(uint32_t record, uint32_t entries, const uint8_t* key, uint32_t& length,
              uint32_t& begin, uint32_t& end, std::vector<RangeKeyRun>& runs, bool& hasRuns);

 private:
  bool open_ = false;
  uint32_t sectionCount_ = 0;
  Utility::FileDataReader file_;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_RANGE_KEYS_H_
