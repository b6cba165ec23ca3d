// DataSet: a data file made of a 24-byte header, a table of fixed-size
// records and two sections (docs/formats/area_data.md shows the one data
// set of the index set, IndexFile::kAreaData).
//
//   offset 0   recordCount          records in the record table
//          4   recordTableOffset    file offset of the record table
//          8   firstSectionOffset   \  first section, as a window
//         12   firstSectionLength   /
//         16   secondSectionOffset  \  second section, as a window
//         20   secondSectionLength  /
//
// All six words are unsigned 32-bit little-endian. The data set interprets
// nothing beyond the header; the reader of a format gives meaning to the
// records and sections.
//
// Threads: a data set is used by one thread at a time. The process-wide
// one (GlobalDataSet) is guarded by GlobalDataSetMutex.
#ifndef VN_MAPDATA_DATA_SET_H_
#define VN_MAPDATA_DATA_SET_H_

#include <cstdint>

#include "base/status.h"
#include "mapdata/data_reader.h"
#include "platform/thread.h"

namespace Query {
namespace Utility {

constexpr uint32_t kDataSetHeaderSize = 24;
// Every data set of this system has records of this size.
constexpr uint32_t kDataSetRecordSize = 20;

struct DataSetHeader {
  uint32_t recordCount;
  uint32_t recordTableOffset;
  uint32_t firstSectionOffset;
  uint32_t firstSectionLength;
  uint32_t secondSectionOffset;
  uint32_t secondSectionLength;
};

// The header in its 24 file bytes, and back.
DataSetHeader DecodeDataSetHeader(const uint8_t* bytes);
void EncodeDataSetHeader(const DataSetHeader& header, uint8_t* bytes);

class DataSet {
 public:
  DataSet() = default;
  ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  // Closes, opens `path`, reads the header and attaches both sections.
  // A section longer than the rest of the file is cut at its end. Fails,
  // leaving the data set closed with a zero header, when the file cannot
  // be opened, is shorter than the header (offset: the file's size), or a
  // section passes the end of the file (offset: its header word).
  VnBase::Status Load(const char* path);
  // Clears isOpen and the header, detaches the sections, closes the file.
  void Close();

  // Copies record `index` (kDataSetRecordSize bytes at recordTableOffset +
  // kDataSetRecordSize * index) into `record`. False when the set is not
  // open, index is outside 0 .. recordCount - 1, or the read fails (the
  // table passes the end of the file).
  bool ReadRecord(int64_t index, uint8_t* record);

  // Read directly by the formats that interpret a data set; changed only
  // by Load and Close.
  bool isOpen = false;
  DataSetHeader header{};
  FileDataReader file;
  DDataReader firstSection;   // parent: file
  DDataReader secondSection;  // parent: file
};

// The process-wide data set (the index set's area data file), closed until
// the first load; and its mutex. Both live from library load to unload.
// Every load and every read of the global data set holds the mutex.
DataSet& GlobalDataSet();
VnThread::FastMutex& GlobalDataSetMutex();

// GlobalDataSet().Load(path) with the mutex held for the whole load. The
// caller must not hold the mutex.
VnBase::Status LoadGlobalDataSet(const char* path);

}  // namespace Utility
}  // namespace Query

#endif  // VN_MAPDATA_DATA_SET_H_
