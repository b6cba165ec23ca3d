/*
 * Loads files whole, tells which optional file groups a directory holds, and walks key directories
 * for the checks. The walk keeps its pending nodes on an explicit stack, proves that a node lies
 * inside the window before reading its parts, and passes each value's position to the caller's
 * function instead of interpreting the value.
 */
#include "indexer/check/check_util.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "indexset/index_set_manifest.h"
#include "mapdata/bounded_file.h"
#include "mapdata/key_directory_format.h"

using VnBase::Status;

namespace Indexer {

namespace kd = Query::Internal::KeyDirectoryFormat;

Status LoadCheckedFile(const std::string& dir, const std::string& name, CheckedFile& file,
                       uint64_t limit) {
  file.name = name;
  const Status read = ReadBoundedFile(dir + "/" + name, limit, file.bytes);
  if (!read.ok()) return Status(read.code(), read.message()).In(name).At(0);
  return Status();
}

std::string UnitName(char16_t unit) {
  char b[8];
  std::snprintf(b, sizeof b, "U+%04X", static_cast<unsigned>(unit));
  return b;
}

bool IsPresent(const std::string& dir, const std::string& name) {
  struct stat st;
  // lstat() does not follow links, so a dangling symbolic link counts as present.
  return ::lstat((dir + "/" + name).c_str(), &st) == 0;
}

Status FindPresentGroups(const std::string& dir, PresentGroups& groups) {
  struct Group {
    Query::FileGroup group;
    const char* what;
    bool& present;
  };
  for (const Group& g : {Group{Query::FileGroup::kFullPinyin, "full-pinyin", groups.fullPinyin},
                         Group{Query::FileGroup::kAreaNames, "area Chinese-character and English",
                               groups.areaNames}}) {
    std::string present, missing;
    for (const std::string& name : Query::GroupFileNames(g.group)) {
      // Only the first name on each side is kept, for the message. Both sides filled means a
      // partial group, which is a fault; a group wholly absent is not.
      std::string& first = IsPresent(dir, name) ? present : missing;
      if (first.empty()) first = name;
    }
    if (!present.empty() && !missing.empty()) {
      return Fault(missing, 0,
                   "missing, while " + present + " of the " + g.what + " files is there");
    }
    g.present = !present.empty();
  }
  return Status();
}

Status WalkKeyDirectory(
    const CheckedFile& f, uint64_t start, uint64_t length,
    const std::function<Status(const std::string&, uint64_t, uint32_t)>& value) {
  VN_RETURN_IF_FAILED(f.Need(start, length, "key directory"));
  if (length < kd::kHeaderSize + kd::kNodeHeaderSize) {
    return Fault(f.name, start, "key directory shorter than its header and root");
  }
  uint32_t header = 0;
  VN_RETURN_IF_FAILED(f.U32(start, "key directory header", header));
  uint32_t width = header >> 24;
  if ((header & kd::kTagMask) == 0 || width < kd::kMinPointerWidth ||
      width > kd::kMaxPointerWidth) {
    return Fault(f.name, start,
                 "key directory header: zero tag or pointer width " + std::to_string(width));
  }
  struct Pending {
    uint64_t offset;  // relative to start
    std::string key;
  };
  std::vector<Pending> stack{{kd::kRootOffset, std::string()}};
  bool root = true;
  while (!stack.empty()) {
    Pending node = stack.back();
    stack.pop_back();
    uint64_t at = start + node.offset;
    if (node.offset + kd::kNodeHeaderSize > length) {
      return Fault(f.name, at, "key directory node outside its window");
    }
    uint8_t head[3] = {f.U8(at), f.U8(at + 1), f.U8(at + 2)};
    kd::NodeHeader h = kd::DecodeNodeHeader(head);
    if (root && h.labelLength != 0) {
      return Fault(f.name, at, "key directory root has a label");
    }
    root = false;
    uint64_t body = node.offset + kd::kNodeHeaderSize;
    uint64_t end =
        body + h.labelLength + h.valueLength + h.branchCount + uint64_t{h.branchCount} * width;
    // This one bound covers the label, value, branch bytes and child pointers, so the unchecked
    // reads below stay inside the window.
    if (end > length) return Fault(f.name, at, "key directory node passes its window");
    std::string key = node.key + f.bytes.substr(start + body, h.labelLength);
    if (h.hasValue) VN_RETURN_IF_FAILED(value(key, start + body + h.labelLength, h.valueLength));
    uint64_t branches = body + h.labelLength + h.valueLength;
    uint64_t pointers = branches + h.branchCount;
    // Pushed last to first, so the first branch is popped first and its whole subtree is visited
    // before the next branch.
    for (uint32_t b = h.branchCount; b-- > 0;) {
      uint64_t child = 0;
      // Child offsets are little-endian, `width` bytes each: with width 2, the bytes 34 12 give
      // 0x1234.
      for (uint32_t k = width; k-- > 0;) {
        child = child << 8 | f.U8(start + pointers + uint64_t{b} * width + k);
      }
      if (child == kd::kAbsentChild) continue;
      if (child <= node.offset || child >= length) {
        return Fault(f.name, start + pointers + uint64_t{b} * width,
                     "key directory child offset " + std::to_string(child) +
                         " does not lead forward inside the window");
      }
      // The branch byte belongs to the key: from key "ab", branch "c" to a child labelled "de"
      // gives "abcde".
      stack.push_back({child, key + f.bytes[start + branches + b]});
    }
  }
  return Status();
}

}  // namespace Indexer
