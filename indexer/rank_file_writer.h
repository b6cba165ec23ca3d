// Writes a rank file (FileFormat::kRank, see docs/formats/rank_file.md): the
// rank of name id i is ranks[i]. Ids past the end of `ranks` get no entry,
// which readers take as rank 0.
#ifndef VN_INDEXER_RANK_FILE_WRITER_H_
#define VN_INDEXER_RANK_FILE_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "indexer/write_result.h"

namespace Indexer {

// The file's bytes into *out; false (out untouched) when `ranks` holds
// more than Query::RankFile::kMaxRanks entries (a length past 32 bits).
bool EncodeRankFile(const std::vector<uint32_t>& ranks, std::string* out);

// Writes EncodeRankFile(ranks) to `path`, replacing the file. Fails when
// there are too many ranks or the file cannot be written completely (a
// partly written file may then be left behind).
WriteResult WriteRankFile(const std::string& path, const std::vector<uint32_t>& ranks);

}  // namespace Indexer

#endif  // VN_INDEXER_RANK_FILE_WRITER_H_
