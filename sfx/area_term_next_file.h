// Query::Internal::AreaTermNextFile: the optional area term followers file
// of the Chinese-character index (sfx/area_term_next_format.h): for each
// area it serves, the term followers file of that area's own section
// (sfx/term_next_file.h), opened when a search of the area asks for it.
//
// Used from one thread at a time.
#ifndef VN_SFX_AREA_TERM_NEXT_FILE_H_
#define VN_SFX_AREA_TERM_NEXT_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "mapdata/data_reader.h"
#include "sfx/term_next_file.h"

namespace Query {
namespace Internal {

class AreaTermNextFile {
 public:
  // Opens `path` when it was written for `suffixIndex` as it is now, for
  // `names` names (negative: not known). Closed, with the failure, when it
  // is missing, of another index, or its header or area table disagree
  // with themselves or the file's size.
  VnBase::Status Open(const char* path, Utility::FileDataReader& suffixIndex, int64_t names = -1);
  void Close();
  bool IsOpen() const { return open_; }

  // The term followers of area `area`'s section, open; null when the file
  // does not serve the area or its part of the file is refused (then not
  // tried again until another area is asked for).
  TermNextFile* Section(uint32_t area);

 private:
  struct Entry {
    uint32_t area, offset, length;
  };
  Utility::FileDataReader file_;
  Utility::FileDataReader* suffixIndex_ = nullptr;
  std::string path_;
  int64_t names_ = -1;
  bool open_ = false;
  std::vector<Entry> areas_;  // ascending by area
  // The area whose part was opened last, and that part (closed when
  // refused).
  bool tried_ = false;
  uint32_t triedArea_ = 0;
  TermNextFile section_;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_AREA_TERM_NEXT_FILE_H_
