// The suffixes a pad cell deepens past its keyword limit, when they do not
// fit its memory: records {name, trie node, the characters from the
// keyword's end as alphabet bytes, whether a character outside the
// alphabet stops them} appended in name order to one file and read
// back in the same order, a round of the deepening at a time. Two files,
// `pathPrefix` + "0" and + "1", take turns as a round's input and output,
// so that a round reads forward what the last one wrote and nothing is
// generated again. Host byte order: the files live only for the build and
// are removed when the object is destroyed.
#ifndef VN_INDEXER_DEEP_SUFFIX_FILE_H_
#define VN_INDEXER_DEEP_SUFFIX_FILE_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Indexer {

class DeepSuffixFile {
 public:
  // The most characters a record holds after its keyword.
  static constexpr uint32_t kMaxTail = 127;

  struct Record {
    uint32_t local = 0;  // the name's local number in its cell
    uint32_t node = 0;   // the keyword's trie node
    uint32_t length = 0;
    const uint8_t* tail = nullptr;  // valid until the next Next
    bool foreign = false;           // a character outside the alphabet follows
  };

  explicit DeepSuffixFile(std::string pathPrefix);
  ~DeepSuffixFile();
  DeepSuffixFile(const DeepSuffixFile&) = delete;
  DeepSuffixFile& operator=(const DeepSuffixFile&) = delete;

  // Appends a record to the output (the first at most kMaxTail bytes of
  // `tail`); false once a write failed.
  bool Put(uint32_t local, uint32_t node, const uint8_t* tail, uint32_t length, bool foreign);
  // Makes what was put since the last call the input, read from its start,
  // and starts an empty output; false on an error.
  bool NextRound();
  // The next record of the input; false at its end or on an error.
  bool Next(Record& out);
  // Bytes put since the last NextRound, and in all.
  uint64_t bytesPut() const { return put_; }
  uint64_t bytesWritten() const { return written_; }
  bool failed() const { return failed_; }

 private:
  bool Fill();

  std::string prefix_;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  uint32_t outIndex_ = 0;  // the file number of out_
  bool used_[2] = {false, false};
  uint64_t put_ = 0;
  uint64_t written_ = 0;
  std::vector<uint8_t> writeBuffer_;
  std::vector<uint8_t> readBuffer_;
  size_t readAt_ = 0;
  size_t readEnd_ = 0;
  bool failed_ = false;
};

}  // namespace Indexer

#endif  // VN_INDEXER_DEEP_SUFFIX_FILE_H_
