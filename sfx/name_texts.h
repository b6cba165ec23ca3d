// Query::Internal::NameTexts: the optional name text file beside a suffix
// index (FileFormat::kNameTexts, sfx/name_texts_format.h), read in
// place through the index block cache. It holds every name's search text
// as the index's generator produces it, so the suffix array search reads a
// text (an offset and the text, two reads from the cache) instead of
// regenerating it from the feature's attributes.
//
// Used from one thread at a time, like the suffix query that owns it.
#ifndef VN_SFX_NAME_TEXTS_H_
#define VN_SFX_NAME_TEXTS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/status.h"
#include "mapdata/data_reader.h"

namespace Query {
namespace Internal {

// The index path with its suffix index ending replaced by the name texts
// ending (FileFormat::kNameTexts); with it appended when the path lacks
// that ending.
std::string NameTextsPath(const std::string& indexPath);

class NameTexts {
 public:
  // Opens `path` when it holds the texts of the suffix index open in
  // `suffixIndex` as that file is now (size and stamp), for `names` names
  // (the feature IDs the search has open; negative: not known). Closed,
  // with the failure of OpenWrittenFor or corrupt at the field at fault,
  // when the file is missing, of another index or damaged: its header must
  // agree with itself and the file's size (the offset table right after
  // the header, the texts right after the table and ending the file), and
  // the table's last entry with the texts' size. The rest of the table is
  // read only as it is used.
  VnBase::Status Open(const char* path, Utility::FileDataReader& suffixIndex, int64_t names = -1);
  void Close();
  bool IsOpen() const { return open_; }
  uint32_t NameCount() const { return nameCount_; }

  // Writes the text of `nameId` (16-bit units high byte first, as the
  // suffix array search reads texts) and answers its length in bytes; -1
  // for a name without text, a name id not below NameCount(), too small a
  // buffer, a damaged entry or a failed read.
  int Read(uint32_t nameId, uint8_t* buffer, uint32_t capacity);

  // Reads of ReadMany: at most this many bytes each.
  static constexpr uint32_t kStretchBytes = 64 * 1024;
  // What ReadMany hands over: the position in `ids`, the text (units, as
  // Read writes them, high byte first) and its length in units; null
  // units for a name Read would answer -1 for.
  using TextVisit = std::function<void(size_t, const char16_t*, uint32_t)>;
  // The texts of `ids` (ascending), each visited once, in order. The
  // table and the texts are read in stretches of up to kStretchBytes, each
  // with one read past the block cache: for many names, whose texts read
  // one by one through the cache would miss it at nearly every block.
  // False when a read fails (the visits made stand).
  bool ReadMany(const std::vector<uint32_t>& ids, const TextVisit& visit);

 private:
  // The header `h` of the file open in file_ against itself, `names` and
  // the file's size; sets the members it reads.
  VnBase::Status CheckLayout(const char* path, const uint8_t* h, int64_t names);

  Utility::FileDataReader file_;
  bool open_ = false;
  uint32_t nameCount_ = 0;
  uint32_t unitBytes_ = 0;
  uint32_t tableOffset_ = 0;
  uint32_t textsOffset_ = 0;
  uint32_t textsSize_ = 0;
};

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_NAME_TEXTS_H_
