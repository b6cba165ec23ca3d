/*
 * Builds a label-compressed trie from a sorted map and writes it out as one block of bytes. Build
 * makes the nodes, Place gives each its offset for one pointer width, Fits tells whether that
 * width can hold them, and Emit writes them. Since the pointers count towards the node sizes, the
 * offsets are placed anew for each width until one fits. Place, NodeSize and Emit must agree on
 * the order and size of everything written, or the child pointers miss their nodes.
 */
#include "indexer/key_directory_writer.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "mapdata/key_directory_format.h"
#include "mapdata/little_endian.h"

namespace Indexer {

namespace fmt = Query::Internal::KeyDirectoryFormat;

namespace {

using Entry = std::pair<const std::string, std::string>;

// branches[i] is the byte that leads to children[i]. `value` points into the caller's map, which
// must stay unchanged until Emit is done.
struct Node {
  std::string label;
  const std::string* value = nullptr;  // null: no value
  std::vector<uint8_t> branches;       // ascending
  std::vector<std::unique_ptr<Node>> children;
  uint64_t offset = 0;
};

size_t CommonLength(const std::string& a, const std::string& b, size_t from) {
  size_t n = from;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n - from;
}

// The node for entries[lo, hi), whose keys agree on their first `pos`
// bytes. The root keeps an empty label; other nodes take the bytes all
// their keys share, up to the 127 a label holds, and stop where a key
// ends so that its value sits at the node boundary.
std::unique_ptr<Node> Build(const std::vector<const Entry*>& entries, size_t lo, size_t hi,
                            size_t pos, bool isRoot) {
  auto node = std::make_unique<Node>();
  const std::string& first = entries[lo]->first;
  size_t labelLength = 0;
  if (!isRoot) {
    // The keys are sorted, so what the first and last share is shared by all between them.
    labelLength =
        std::min<size_t>(CommonLength(first, entries[hi - 1]->first, pos), fmt::kMaxLabelLength);
  }
  node->label = first.substr(pos, labelLength);
  const size_t q = pos + labelLength;
  // A key that ends here sorts before its extensions, so it can only be the first. Stepping past
  // it also makes sure that every key left has a byte at q.
  if (first.size() == q) node->value = &entries[lo++]->second;
  while (lo < hi) {
    const uint8_t byte = static_cast<uint8_t>(entries[lo]->first[q]);
    size_t end = lo + 1;
    while (end < hi && static_cast<uint8_t>(entries[end]->first[q]) == byte) {
      ++end;
    }
    node->branches.push_back(byte);
    // The branch byte is used up by the branch and is not part of the child's label. For "ab",
    // "abc" and "abd" the root branches on 'a' to a node labelled "b", which holds the value of
    // "ab" and branches on 'c' and 'd' to nodes with empty labels.
    node->children.push_back(Build(entries, lo, end, q + 1, false));
    lo = end;
  }
  return node;
}

// Header, label, value, one byte per branch and one pointer per branch, exactly what Emit appends
// for the node itself.
uint64_t NodeSize(const Node& n, uint32_t width) {
  const uint64_t count = n.branches.size();
  return fmt::kNodeHeaderSize + n.label.size() + (n.value ? n.value->size() : 0) + count +
         count * width;
}

// Pre-order offsets from `at`; answers the end of the subtree.
uint64_t Place(Node& n, uint64_t at, uint32_t width) {
  n.offset = at;
  at += NodeSize(n, width);
  for (auto& child : n.children) at = Place(*child, at, width);
  return at;
}

// Whether every child offset fits `width` bytes (and, for 4 bytes, is not
// the absent-branch marker).
bool Fits(const Node& n, uint32_t width) {
  // For one byte the limit is 256, so offset 255 still fits and 256 calls for the next width.
  const uint64_t limit = width == 4 ? fmt::kAbsentChild : static_cast<uint64_t>(1) << (8 * width);
  for (const auto& child : n.children) {
    if (child->offset >= limit || !Fits(*child, width)) return false;
  }
  return true;
}

void Emit(const Node& n, uint32_t width, std::string* out) {
  const uint32_t count = static_cast<uint32_t>(n.branches.size());
  uint8_t header[fmt::kNodeHeaderSize];
  // A count of 256 does not fit the header's count byte, so the flag bit beside the label length
  // stands for it and the count is written as 0.
  header[0] = static_cast<uint8_t>((count == fmt::kFullBranchCount ? fmt::kFullBranchFlag : 0) |
                                   n.label.size());
  header[1] = n.value ? static_cast<uint8_t>(n.value->size()) : fmt::kNoValue;
  header[2] = count == fmt::kFullBranchCount ? 0 : static_cast<uint8_t>(count);
  out->append(reinterpret_cast<const char*>(header), sizeof header);
  out->append(n.label);
  if (n.value) out->append(*n.value);
  out->append(n.branches.begin(), n.branches.end());
  for (const auto& child : n.children) {
    uint8_t pointer[fmt::kMaxPointerWidth];
    Query::Utility::EncodeUN(static_cast<uint32_t>(child->offset), width, pointer);
    out->append(reinterpret_cast<const char*>(pointer), width);
  }
  // The subtrees follow only after all of this node's pointers, in the same pre-order in which
  // Place handed out the offsets.
  for (const auto& child : n.children) Emit(*child, width, out);
}

}  // namespace

bool EncodeKeyDirectory(const std::map<std::string, std::string>& entries, std::string* out,
                        uint32_t headerTag) {
  // Cleared before the first test, so every refusal leaves it empty.
  out->clear();
  if (headerTag == 0 || headerTag > fmt::kTagMask) return false;
  std::vector<const Entry*> sorted;
  sorted.reserve(entries.size());
  for (const Entry& e : entries) {
    if (e.second.size() > fmt::kMaxValueLength) return false;
    sorted.push_back(&e);
  }

  std::unique_ptr<Node> root;
  if (sorted.empty()) {
    // Build reads entries[lo] at once and cannot take an empty range, so an empty map gets a bare
    // root here.
    root = std::make_unique<Node>();
  } else {
    root = Build(sorted, 0, sorted.size(), 0, true);
  }

  // Widths are tried from the smallest up, so the first that fits is the one to use. Each wider
  // pointer enlarges the nodes, which is why the old offsets cannot be kept.
  for (uint32_t width = fmt::kMinPointerWidth; width <= fmt::kMaxPointerWidth; ++width) {
    const uint64_t end = Place(*root, fmt::kRootOffset, width);
    if (!Fits(*root, width)) continue;
    // A wider pointer would only make the directory larger, so there is no point in trying on.
    if (end > INT32_MAX) return false;
    out->reserve(static_cast<size_t>(end));
    uint8_t header[fmt::kHeaderSize];
    Query::Utility::EncodeU32(fmt::HeaderWord(headerTag, width), header);
    out->append(reinterpret_cast<const char*>(header), sizeof header);
    Emit(*root, width, out);
    return true;
  }
  return false;
}

}  // namespace Indexer
