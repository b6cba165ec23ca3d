// FakeQueryDataReader: an in-memory Query::Internal::AttributeSource for
// tests of code that reads feature attributes (keyword generators, suffix
// queries). Attributes are set per name id as raw multibyte bytes; lookups
// behave as the real reader's: attribute codes match ignoring ASCII case,
// a value that does not fit the buffer (length >= bufferSize) answers -1.
// FeatureRanges answers every feature for a negative row and fails
// otherwise. Header only.
#ifndef VN_TESTS_SUPPORT_FAKE_QUERY_DATA_READER_H_
#define VN_TESTS_SUPPORT_FAKE_QUERY_DATA_READER_H_

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "mapdata/attribute_source.h"

namespace vntest {

class FakeQueryDataReader : public Query::Internal::AttributeSource {
 public:
  // Gives feature `nameId` the attribute `code` with the bytes `value`.
  void Set(uint32_t nameId, const std::string& code, const std::string& value) {
    attributes_[{nameId, Lower(code)}] = value;
    if (nameId >= featureCount_) featureCount_ = nameId + 1;
  }

  // Number of ReadAttribute calls so far, and the last name and buffer size
  // asked for.
  int readCount() const { return readCount_; }
  const std::string& lastAttributeName() const { return lastAttributeName_; }
  uint32_t lastBufferSize() const { return lastBufferSize_; }

  int32_t FeatureCount() override { return static_cast<int32_t>(featureCount_); }

  int32_t ReadAttribute(uint32_t nameId, const char* attributeName, char* buffer,
                        uint32_t bufferSize) override {
    ++readCount_;
    lastBufferSize_ = bufferSize;
    if (attributeName == nullptr || buffer == nullptr || bufferSize == 0) {
      return -1;
    }
    lastAttributeName_ = attributeName;
    auto it = attributes_.find({nameId, Lower(attributeName)});
    if (it == attributes_.end()) return -1;
    const std::string& value = it->second;
    if (value.size() >= bufferSize) return -1;
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return static_cast<int32_t>(value.size());
  }

  bool FeatureRanges(int32_t row, int32_t, Query::Internal::FeatureRangeList& list) override {
    list.Clear();
    if (row >= 0) return false;
    const Query::Internal::FeatureRange all{0, static_cast<int32_t>(featureCount_)};
    return list.AssignRanges(&all, 1);
  }

 private:
  static std::string Lower(std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  }

  std::map<std::pair<uint32_t, std::string>, std::string> attributes_;
  uint32_t featureCount_ = 0;
  int readCount_ = 0;
  uint32_t lastBufferSize_ = 0;
  std::string lastAttributeName_;
};

}  // namespace vntest

#endif  // VN_TESTS_SUPPORT_FAKE_QUERY_DATA_READER_H_
