// Query::Sorter: reorders the name ids of a keypad query before they reach
// the result container. Query::DefaultSorter orders them by the ranks of
// the index set's rank file (docs/formats/rank_file.md): smaller rank
// first, equal ranks by ascending id.
//
// Threads: a sorter is used by its owner's thread only; it takes no lock
// but FileStamp's (the stamps remembered for the process), and the owner
// does not open the rank file while a sort runs.
#ifndef VN_KPAD_SORTER_H_
#define VN_KPAD_SORTER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "mapdata/data_reader.h"
#include "sfx/page_order.h"

namespace Query {

class QueryDataReader;  // the feature attribute reader

// A sorter is also the ranks a result page is ordered by
// (IndexSearch::BestNames).
class Sorter : public Internal::NameRanks {
 public:
  ~Sorter() override = default;
  // Reorders `ids` in place; `data` is the keypad query's feature reader.
  virtual void Sort(QueryDataReader& data, std::vector<uint32_t>& ids) = 0;
};

class DefaultSorter : public Sorter {
 public:
  DefaultSorter() = default;
  ~DefaultSorter() override;

  // Opens the rank file `path` in `rankReader`, closing the previous one.
  // A null or empty path (a set without ranks) or a file that cannot be
  // opened leaves the reader closed, which disables sorting; the failure
  // then (invalid argument for no path).
  VnBase::Status Open(const char* path);

  // The rank of `nameId`: 0 when the rank file is closed or ends before it.
  uint32_t RankOf(uint32_t nameId) override;
  // The open rank file's name (the path's last part) and size.
  std::string FileName() const override;
  uint64_t FileSize() const override { return rankReader.Size(); }
  // The stamp of the open rank file's whole content (RankFileStamp:
  // remembered for the process by the file's identity, else read whole
  // with plain reads); 0 when closed or it cannot be read.
  uint64_t FileStamp() override;

  // SortByRank; `data` is not used.
  void Sort(QueryDataReader& data, std::vector<uint32_t>& ids) override;

  // Leaves `ids` as they are when the rank file is closed or empty, else
  // sorts them ascending by (rank, id), both unsigned. An id whose rank
  // lies beyond the end of the file has rank 0. Reads the rank of every
  // id of every call, through the index block cache (Open opens the file
  // with FileDataReader::OpenThroughCache: neighbouring ids share blocks).
  void SortByRank(std::vector<uint32_t>& ids);

  // The rank file; closed after construction. The owner may also open it
  // directly (then its reads go wherever that open sends them).
  Utility::FileDataReader rankReader;

 private:
  std::string openedPath_;
};

}  // namespace Query

#endif  // VN_KPAD_SORTER_H_
