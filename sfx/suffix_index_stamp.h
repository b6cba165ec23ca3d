// The size and stamp of a suffix index file (its header and section table,
// CharPostingsFormat::Stamp), which the optional files written for it (the
// character postings, the name texts) record, so that a reader takes them
// only with the suffix index they were written for.
#ifndef VN_SFX_SUFFIX_INDEX_STAMP_H_
#define VN_SFX_SUFFIX_INDEX_STAMP_H_

#include <cstdint>

#include "base/status.h"
#include "mapdata/data_reader.h"

namespace Query {
namespace Internal {

// Of the file at `path`. False when it cannot be opened or read that far.
bool SuffixIndexStamp(const char* path, uint64_t& size, uint64_t& stamp);
// Of an open file.
bool SuffixIndexStamp(Utility::DataReader& file, uint64_t& size, uint64_t& stamp);
// Of an open file, remembered for the process by the file's identity
// (device, inode, size, modification time): a search that starts again on
// the same files reads the section table (16 bytes an area) once.
bool SuffixIndexStamp(Utility::FileDataReader& file, uint64_t& size, uint64_t& stamp);

// Opens `path` into `file` (through the index block cache) and reads its
// first `headerSize` bytes (at least 24) into `header`, when they begin
// as every file written for a suffix index does: `magic`, `version`
// (32 bits), then the size and the stamp of `suffixIndex` as it is now
// (64 bits each, little-endian). Otherwise `file` is closed and the
// failure names `path`: not found or I/O error when it does not open,
// corrupt when its header is cut (offset: its size), its magic differs (0)
// or it was written for another suffix index (8 size, 16 stamp),
// unsupported for another version (4).
VnBase::Status OpenWrittenFor(const char* path, const char (&magic)[4], uint32_t version,
                              Utility::FileDataReader& suffixIndex, Utility::FileDataReader& file,
                              uint8_t* header, uint32_t headerSize);
// The same for a reader of versions `oldest` to `newest`.
VnBase::Status OpenWrittenFor(const char* path, const char (&magic)[4], uint32_t oldest,
                              uint32_t newest, Utility::FileDataReader& suffixIndex,
                              Utility::FileDataReader& file, uint8_t* header, uint32_t headerSize);

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_SUFFIX_INDEX_STAMP_H_
