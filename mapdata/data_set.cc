/*
 * Opens a data file, decodes its fixed header and exposes two byte windows and a table of records
 * on top of one shared file reader. Load must succeed before records can be read; the windows
 * borrow the reader, so they are attached after it opens and detached before it closes.
 */
#include "mapdata/data_set.h"

#include "mapdata/little_endian.h"

using VnBase::Status;

namespace Query {
namespace Utility {

DataSetHeader DecodeDataSetHeader(const uint8_t* b) {
  DataSetHeader h;
  h.recordCount = DecodeU32(b + 0);
  h.recordTableOffset = DecodeU32(b + 4);
  h.firstSectionOffset = DecodeU32(b + 8);
  h.firstSectionLength = DecodeU32(b + 12);
  h.secondSectionOffset = DecodeU32(b + 16);
  h.secondSectionLength = DecodeU32(b + 20);
  return h;
}

void EncodeDataSetHeader(const DataSetHeader& h, uint8_t* b) {
  EncodeU32(h.recordCount, b + 0);
  EncodeU32(h.recordTableOffset, b + 4);
  EncodeU32(h.firstSectionOffset, b + 8);
  EncodeU32(h.firstSectionLength, b + 12);
  EncodeU32(h.secondSectionOffset, b + 16);
  EncodeU32(h.secondSectionLength, b + 20);
}

DataSet::~DataSet() { Close(); }

Status DataSet::Load(const char* path) {
  if (isOpen) Close();
  Status status = file.Open(path);
  if (!status.ok()) return status;
  uint8_t bytes[kDataSetHeaderSize];
  if (file.Size() < sizeof bytes) {
    status = Status::CorruptAt(path, file.Size(), "header shorter than 24 bytes");
  } else if (!file.ReadAdvance(file.position, bytes, sizeof bytes)) {
    // The open left the cursor at 0, so this reads the header and moves the cursor to 24.
    status = Status::IoError("header cannot be read").In(path);
  } else {
    header = DecodeDataSetHeader(bytes);
    // The header's words: first section at 8, second section at 16.
    if (!firstSection.Attach(&file, header.firstSectionOffset, header.firstSectionLength)) {
      status = Status::CorruptAt(path, 8, "first section passes the end of the file");
    } else if (!secondSection.Attach(&file, header.secondSectionOffset,
                                     header.secondSectionLength)) {
      status = Status::CorruptAt(path, 16, "second section passes the end of the file");
    } else {
      isOpen = true;
      return status;
    }
  }
  // Runs after the status is built, since closing resets the file size that the status may report.
  Close();
  return status;
}

void DataSet::Close() {
  isOpen = false;
  header = DataSetHeader{};
  firstSection.Detach();
  secondSection.Detach();
  file.Close();
}

bool DataSet::ReadRecord(int64_t index, uint8_t* record) {
  if (!isOpen || index < 0 || index >= header.recordCount) return false;
  // The sum is formed in 64 bits so that a large index cannot wrap to a valid offset. With the
  // table at 24, record 3 starts at 24 + 3 * 20 = 84. Load does not check the table's place, so a
  // table past the end shows up here as a failed read.
  const uint64_t offset =
      header.recordTableOffset + static_cast<uint64_t>(index) * kDataSetRecordSize;
  if (offset > UINT32_MAX) return false;
  return file.ReadAdvance(static_cast<uint32_t>(offset), record, kDataSetRecordSize);
}

}  // namespace Utility
}  // namespace Query
