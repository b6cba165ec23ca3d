/*
 * Packs the ranks into fixed-size records placed by name id and hands the bytes to be written as
 * one whole file.
 */
#include "indexer/rank_file_writer.h"

#include "kpad/rank_file_format.h"

using VnBase::Status;

namespace Indexer {

bool EncodeRankFile(const std::vector<uint32_t>& ranks, std::string* out) {
  if (ranks.size() > Query::RankFile::kMaxRanks) return false;
  std::string bytes(ranks.size() * Query::RankFile::kRankSize, '\0');
  // With no ranks this points at the string's terminator, and the loop below writes nothing.
  uint8_t* at = reinterpret_cast<uint8_t*>(&bytes[0]);
  for (size_t i = 0; i < ranks.size(); ++i) {
    Query::RankFile::EncodeRank(ranks[i], at + i * Query::RankFile::kRankSize);
  }
  out->swap(bytes);
  return true;
}

WriteResult WriteRankFile(const std::string& path, const std::vector<uint32_t>& ranks) {
  std::string bytes;
  if (!EncodeRankFile(ranks, &bytes)) {
    return WriteFailure(Status::LimitExceeded("more ranks than the rank file format holds"));
  }
  return WriteWholeFile(path, bytes);
}

}  // namespace Indexer
