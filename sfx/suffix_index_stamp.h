// The size and stamp of a suffix index file (its header and section table,
// CharPostingsFormat::Stamp), which the optional files written for it (the
// character postings, the name texts) record, so that a reader takes them
// only with the suffix index they were written for.
#ifndef VN_SFX_SUFFIX_INDEX_STAMP_H_
#define VN_SFX_SUFFIX_INDEX_STAMP_H_

#include <cstdint>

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

}  // namespace Internal
}  // namespace Query

#endif  // VN_SFX_SUFFIX_INDEX_STAMP_H_
