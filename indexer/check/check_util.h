// Helpers of the index directory check (indexer/check/index_check.h):
// whole files in memory, bounded little-endian reads, and a walk over
// every node of a key directory. Each answers the first fault as a status
// naming the file and the byte offset (Fault); every step of the check
// returns it at once.
#ifndef VN_INDEXER_CHECK_CHECK_UTIL_H_
#define VN_INDEXER_CHECK_CHECK_UTIL_H_

#include <cstdint>
#include <functional>
#include <string>

#include "base/status.h"
#include "indexer/check/index_check.h"
#include "indexer/file_encoding.h"
#include "indexset/index_set_manifest.h"

namespace Indexer {

// A fault of the index set: `message` about `file` at byte `offset`.
inline VnBase::Status Fault(const std::string& file, uint64_t offset, const std::string& message) {
  return VnBase::Status::CorruptAt(file, offset, message);
}

struct CheckedFile {
  std::string name;
  std::string bytes;

  uint64_t size() const { return bytes.size(); }
  // A fault unless [offset, offset + length) lies inside the file.
  VnBase::Status Need(uint64_t offset, uint64_t length, const std::string& what) const {
    if (offset > bytes.size() || length > bytes.size() - offset) {
      return Fault(name, offset, what + " passes the end of the file");
    }
    return VnBase::Status();
  }
  // The little-endian integer at `offset` into `out`; a fault, `out`
  // untouched, when it passes the end of the file.
  VnBase::Status U32(uint64_t offset, const std::string& what, uint32_t& out) const {
    VN_RETURN_IF_FAILED(Need(offset, 4, what));
    out = Query::Utility::DecodeU32(Data() + offset);
    return VnBase::Status();
  }
  VnBase::Status U16(uint64_t offset, const std::string& what, uint16_t& out) const {
    VN_RETURN_IF_FAILED(Need(offset, 2, what));
    out = Query::Utility::DecodeU16(Data() + offset);
    return VnBase::Status();
  }
  VnBase::Status U64(uint64_t offset, const std::string& what, uint64_t& out) const {
    uint32_t low = 0, high = 0;
    VN_RETURN_IF_FAILED(U32(offset, what, low));
    VN_RETURN_IF_FAILED(U32(offset + 4, what, high));
    out = low | uint64_t{high} << 32;
    return VnBase::Status();
  }
  // Unchecked: for offsets a Need() above has found inside the file.
  uint8_t U8(uint64_t offset) const { return static_cast<uint8_t>(bytes[offset]); }

 private:
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(bytes.data()); }
};

// A 16-bit unit of a text as "U+4E2D".
std::string UnitName(char16_t unit);

// Every file of an index set is addressed by 32-bit offsets.

// Reads `dir`/`name` whole into `file`; a fault of `name` at offset 0 when
// it cannot be read, is no regular file or is larger than its format
// allows, before reading anything.
VnBase::Status LoadCheckedFile(const std::string& dir, const std::string& name, CheckedFile& file,
                               uint64_t limit = kMaxFileSize);

// Walks every node of the key directory in [start, start + length) of
// `file`, each reached once (child offsets must increase, so no cycle),
// and calls `value(key, offset of the value in the file, its length)` for
// every node with a value, keys in pre-order; the first fault of the walk
// or of a call ends it.
VnBase::Status WalkKeyDirectory(
    const CheckedFile& file, uint64_t start, uint64_t length,
    const std::function<VnBase::Status(const std::string& key, uint64_t valueOffset,
                                       uint32_t valueLength)>& value);

// The suffix index and pad (null: none) of each search of the index set,
// whether its names are the areas' or the map data's, the group of files a
// directory built before it existed lacks (the manifest's FileGroup), and
// the optional character postings of its root section and term followers,
// and the term followers of its areas' sections (null: none).
struct SearchFileSet {
  const char* index;
  const char* pad;
  bool areaSet;
  Query::FileGroup group = Query::FileGroup::kNone;
  const char* postings = nullptr;
  const char* termNext = nullptr;
  const char* areaTermNext = nullptr;
};
constexpr SearchFileSet kSearchFileSets[] = {
    {Query::FileName(Query::IndexFile::kHanziSuffixIndex), nullptr, false, Query::FileGroup::kNone,
     Query::FileName(Query::IndexFile::kHanziCharPostings),
     Query::FileName(Query::IndexFile::kHanziTermNext),
     Query::FileName(Query::IndexFile::kHanziAreaTermNext)},
    {Query::FileName(Query::IndexFile::kPinyinSuffixIndex),
     Query::FileName(Query::IndexFile::kPinyinPad), false},
    {Query::FileName(Query::IndexFile::kEnglishSuffixIndex),
     Query::FileName(Query::IndexFile::kEnglishPad), false},
    {Query::FileName(Query::IndexFile::kTelephoneSuffixIndex),
     Query::FileName(Query::IndexFile::kTelephonePad), false},
    {Query::FileName(Query::IndexFile::kAreaPinyinSuffixIndex),
     Query::FileName(Query::IndexFile::kAreaPinyinPad), true},
    {Query::FileName(Query::IndexFile::kFullPinyinSuffixIndex),
     Query::FileName(Query::IndexFile::kFullPinyinPad), false, Query::FileGroup::kFullPinyin},
    {Query::FileName(Query::IndexFile::kAreaFullPinyinSuffixIndex),
     Query::FileName(Query::IndexFile::kAreaFullPinyinPad), true, Query::FileGroup::kFullPinyin},
    {Query::FileName(Query::IndexFile::kAreaHanziSuffixIndex), nullptr, true,
     Query::FileGroup::kAreaNames},
    {Query::FileName(Query::IndexFile::kAreaEnglishSuffixIndex),
     Query::FileName(Query::IndexFile::kAreaEnglishPad), true, Query::FileGroup::kAreaNames}};

// Whether anything is in the place of `dir`/`name` (a file of any kind,
// for the file's own check to judge).
bool IsPresent(const std::string& dir, const std::string& name);

// The groups of files (the manifest's FileGroup) a directory holds.
struct PresentGroups {
  bool fullPinyin = false;
  bool areaNames = false;
  // Whether the files of `group` are there (kNone: always).
  bool Holds(Query::FileGroup group) const {
    return group == Query::FileGroup::kFullPinyin  ? fullPinyin
           : group == Query::FileGroup::kAreaNames ? areaNames
                                                   : true;
  }
};

// Which groups of files `dir` holds (into `groups`); a fault when it holds
// some files of a group only.
VnBase::Status FindPresentGroups(const std::string& dir, PresentGroups& groups);

}  // namespace Indexer

#endif  // VN_INDEXER_CHECK_CHECK_UTIL_H_
