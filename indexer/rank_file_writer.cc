#include "indexer/rank_file_writer.h"

#include <cstdio>

#include "kpad/rank_file_format.h"

namespace Indexer {

std::string EncodeRankFile(const std::vector<uint32_t>& ranks) {
  std::string bytes;
  if (ranks.size() > Query::RankFile::kMaxRanks) return bytes;
  bytes.resize(ranks.size() * Query::RankFile::kRankSize);
  uint8_t* out = reinterpret_cast<uint8_t*>(&bytes[0]);
  for (size_t i = 0; i < ranks.size(); ++i) {
    Query::RankFile::EncodeRank(ranks[i], out + i * Query::RankFile::kRankSize);
  }
  return bytes;
}

bool WriteRankFile(const std::string& path,
                   const std::vector<uint32_t>& ranks) {
  if (ranks.size() > Query::RankFile::kMaxRanks) return false;
  const std::string bytes = EncodeRankFile(ranks);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written =
      bytes.empty() ||
      std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  return written && closed;
}

}  // namespace Indexer
