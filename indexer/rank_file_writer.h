// Writes a rank file (".rnk", see docs/formats/rank_file.md): the rank of
// name id i is ranks[i]. Ids past the end of `ranks` get no entry, which
// readers take as rank 0.
#ifndef VN_INDEXER_RANK_FILE_WRITER_H_
#define VN_INDEXER_RANK_FILE_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace Indexer {

// The file's bytes. Empty when `ranks` holds more than
// Query::RankFile::kMaxRanks entries (a length past 32 bits).
std::string EncodeRankFile(const std::vector<uint32_t>& ranks);

// Writes EncodeRankFile(ranks) to `path`, replacing the file. False when
// there are too many ranks or the file cannot be written completely (a
// partly written file may then be left behind).
bool WriteRankFile(const std::string& path, const std::vector<uint32_t>& ranks);

}  // namespace Indexer

#endif  // VN_INDEXER_RANK_FILE_WRITER_H_
