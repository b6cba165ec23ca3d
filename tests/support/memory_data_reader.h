// vntest::MemoryDataReader: a DataReader over bytes held in memory, for
// tests of formats that read through a DataReader. Checks every range like
// the file reader does; counts its reads.
#ifndef VN_TESTS_SUPPORT_MEMORY_DATA_READER_H_
#define VN_TESTS_SUPPORT_MEMORY_DATA_READER_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "mapdata/data_reader.h"

namespace vntest {

class MemoryDataReader : public Query::Utility::DataReader {
 public:
  explicit MemoryDataReader(std::string bytes) : bytes_(std::move(bytes)) {}

  uint32_t Size() const override { return static_cast<uint32_t>(bytes_.size()); }
  bool Read(uint32_t offset, void* destination, uint32_t length) override {
    ++reads;
    if (length == 0) return true;
    if (offset > bytes_.size() || length > bytes_.size() - offset) {
      return false;
    }
    std::memcpy(destination, bytes_.data() + offset, length);
    return true;
  }

  const std::string& bytes() const { return bytes_; }
  uint32_t reads = 0;

 private:
  std::string bytes_;
};

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_MEMORY_DATA_READER_H_
