// The stamp of a rank file's whole content (CharPostingsFormat::Stamp of
// its bytes), which the page minima record for the rank file their keys
// hold the ranks of (docs/formats/page_minima.md). Every start of a search
// opens its rank file again, so the stamp is remembered for the process by
// the file's identity (device, inode, size, modification time): a file is
// read whole once, and a file replaced on disk is another file.
//
// Thread-safe: the remembered stamps are kept under one mutex.
#ifndef VN_KPAD_RANK_FILE_STAMP_H_
#define VN_KPAD_RANK_FILE_STAMP_H_

#include <cstdint>

#include "mapdata/data_reader.h"

namespace Query {

// The stamp of the rank file open in `file`, which was opened by `path`.
// Its bytes are read with plain reads of `path` opened once more (not
// through the index block cache, which a whole file would sweep), and
// only when that open finds the file `file` holds. False when `file` is
// closed, `path` now names another file or a read fails.
bool RankFileStamp(const Utility::FileDataReader& file, const char* path, uint64_t& stamp);

}  // namespace Query

#endif  // VN_KPAD_RANK_FILE_STAMP_H_
