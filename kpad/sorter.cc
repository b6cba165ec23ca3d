/*
 * Puts name ids in the order of their ranks, read from the rank file. Open sets the reader and its
 * path together, and FileName and FileStamp use both. Sorting needs the reader alone and fetches
 * every rank before it orders anything.
 */
#include "kpad/sorter.h"

#include <algorithm>
#include <utility>

#include "kpad/rank_file_format.h"
#include "kpad/rank_file_stamp.h"

using VnBase::Status;

namespace Query {

DefaultSorter::~DefaultSorter() { rankReader.Close(); }

Status DefaultSorter::Open(const char* path) {
  rankReader.Close();
  openedPath_.clear();
  if (path == nullptr || path[0] == '\0') return Status::InvalidArgument("no rank file named");
  Status status = rankReader.OpenThroughCache(path);
  if (status.ok()) openedPath_ = path;
  return status;
}

std::string DefaultSorter::FileName() const {
  if (!rankReader.IsOpen()) return std::string();
  const size_t slash = openedPath_.find_last_of('/');
  return slash == std::string::npos ? openedPath_ : openedPath_.substr(slash + 1);
}

uint64_t DefaultSorter::FileStamp() {
  uint64_t stamp = 0;
  return RankFileStamp(rankReader, openedPath_.c_str(), stamp) ? stamp : 0;
}

void DefaultSorter::Sort(QueryDataReader& /*data*/, std::vector<uint32_t>& ids) { SortByRank(ids); }

uint32_t DefaultSorter::RankOf(uint32_t nameId) {
  uint8_t bytes[RankFile::kRankSize];
  uint32_t offset = 0;
  // RankOffset refuses ids above 1073741823: 1073741824 * 4 would wrap to 0 and fetch the rank of
  // id 0.
  if (rankReader.Size() == 0 || !RankFile::RankOffset(nameId, &offset) ||
      !rankReader.ReadAdvance(offset, bytes, RankFile::kRankSize))
    return 0;
  return RankFile::DecodeRank(bytes);
}

void DefaultSorter::SortByRank(std::vector<uint32_t>& ids) {
  // Without this return every rank would be 0 and the ids would be reordered by id.
  if (rankReader.Size() == 0 || ids.empty()) return;
  std::vector<std::pair<uint32_t, uint32_t>> ranked;  // (rank, id)
  ranked.reserve(ids.size());
  for (uint32_t id : ids) ranked.emplace_back(RankOf(id), id);
  // Ids 7, 3, 5 with ranks 20, 20, 4 come out as 5, 3, 7.
  std::sort(ranked.begin(), ranked.end());
  for (size_t i = 0; i < ranked.size(); ++i) ids[i] = ranked[i].second;
}

}  // namespace Query
