#include "indexer/check/check_util.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "indexer/builder/index_builder.h"
#include "mapdata/bounded_file.h"
#include "mapdata/key_directory_format.h"

namespace Indexer {

namespace kd = Query::Internal::KeyDirectoryFormat;

CheckedFile LoadCheckedFile(const std::string& dir, const std::string& name, uint64_t limit) {
  CheckedFile f{name, std::string()};
  const Status read = ReadBoundedFile(dir + "/" + name, limit, f.bytes);
  if (!read.ok()) Fail(name, 0, read.message());
  return f;
}

std::string UnitName(char16_t unit) {
  char b[8];
  std::snprintf(b, sizeof b, "U+%04X", static_cast<unsigned>(unit));
  return b;
}

bool IsPresent(const std::string& dir, const std::string& name) {
  struct stat st;
  return ::lstat((dir + "/" + name).c_str(), &st) == 0;
}

bool HasLaterFiles(const std::string& dir) {
  std::string present, missing;
  for (const std::string& name : LaterIndexSetFileNames()) {
    std::string& first = IsPresent(dir, name) ? present : missing;
    if (first.empty()) first = name;
  }
  if (!present.empty() && !missing.empty()) {
    Fail(missing, 0, "missing, while " + present + " of the same later files is there");
  }
  return !present.empty();
}

void WalkKeyDirectory(const CheckedFile& f, uint64_t start, uint64_t length,
                      const std::function<void(const std::string&, uint64_t, uint32_t)>& value) {
  f.Need(start, length, "key directory");
  if (length < kd::kHeaderSize + kd::kNodeHeaderSize) {
    Fail(f.name, start, "key directory shorter than its header and root");
  }
  uint32_t header = f.U32(start, "key directory header");
  uint32_t width = header >> 24;
  if ((header & kd::kTagMask) == 0 || width < kd::kMinPointerWidth ||
      width > kd::kMaxPointerWidth) {
    Fail(f.name, start, "key directory header: zero tag or pointer width " + std::to_string(width));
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
      Fail(f.name, at, "key directory node outside its window");
    }
    uint8_t head[3] = {f.U8(at), f.U8(at + 1), f.U8(at + 2)};
    kd::NodeHeader h = kd::DecodeNodeHeader(head);
    if (root && h.labelLength != 0) {
      Fail(f.name, at, "key directory root has a label");
    }
    root = false;
    uint64_t body = node.offset + kd::kNodeHeaderSize;
    uint64_t end =
        body + h.labelLength + h.valueLength + h.branchCount + uint64_t{h.branchCount} * width;
    if (end > length) Fail(f.name, at, "key directory node passes its window");
    std::string key = node.key + f.bytes.substr(start + body, h.labelLength);
    if (h.hasValue) value(key, start + body + h.labelLength, h.valueLength);
    uint64_t branches = body + h.labelLength + h.valueLength;
    uint64_t pointers = branches + h.branchCount;
    for (uint32_t b = h.branchCount; b-- > 0;) {
      uint64_t child = 0;
      for (uint32_t k = width; k-- > 0;) {
        child = child << 8 | f.U8(start + pointers + uint64_t{b} * width + k);
      }
      if (child == kd::kAbsentChild) continue;
      if (child <= node.offset || child >= length) {
        Fail(f.name, start + pointers + uint64_t{b} * width,
             "key directory child offset " + std::to_string(child) +
                 " does not lead forward inside the window");
      }
      stack.push_back({child, key + f.bytes[start + branches + b]});
    }
  }
}

}  // namespace Indexer
