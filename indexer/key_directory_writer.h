// Builds key directories (docs/formats/key_directory.md, read by
// mapdata/key_directory.h): a trie over byte keys with label compression,
// nodes in depth-first pre-order from the root at offset 4, branches in
// ascending byte order, the 256-branch form exactly for a node with all
// 256 branches, and the smallest pointer width (1 to 4 bytes) that
// addresses every node. The writer never writes absent branches.
#ifndef VN_INDEXER_KEY_DIRECTORY_WRITER_H_
#define VN_INDEXER_KEY_DIRECTORY_WRITER_H_

#include <cstdint>
#include <map>
#include <string>

namespace Indexer {

// Any non-zero 24-bit tag marks a directory as valid; this system gives
// the tag no further meaning.
constexpr uint32_t kDefaultKeyDirectoryTag = 0x00444B;

// Replaces `*out` with the directory mapping each key of `entries` (any
// bytes, the empty key included) to its value. False, with `*out` empty,
// when a value is longer than 254 bytes, `headerTag` is 0 or wider than 24
// bits, or the directory would pass 7FFFFFFF bytes.
bool EncodeKeyDirectory(const std::map<std::string, std::string>& entries, std::string* out,
                        uint32_t headerTag = kDefaultKeyDirectoryTag);

}  // namespace Indexer

#endif  // VN_INDEXER_KEY_DIRECTORY_WRITER_H_
