/*
 * Finds the nodes that ways share by an external merge sort. Add collects nodes and has each full
 * batch sorted and written as one run file of raw WayNode records. Shared, called after the last
 * Add, sorts what is left, merges the runs through a heap and passes the ordered nodes through a
 * grouping step that keeps the ids found in more than one way.
 */
#include "importer/way_node_sorter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <queue>
#include <utility>

namespace Importer {
namespace {

bool Before(const WayNode& a, const WayNode& b) {
  return a.node != b.node ? a.node < b.node : a.way < b.way;
}

// Appends to `shared` the nodes of a group of one node id when two ways
// or more hold it.
void KeepShared(const std::vector<WayNode>& group, std::vector<WayNode>& shared) {
  for (const WayNode& n : group) {
    // Comparing with the first way is enough. A way that passes a node twice, as a closed one
    // does, gives (node 5, way 8) twice and is not shared; ways 8 and 9 at node 5 are kept.
    if (n.way == group.front().way) continue;
    shared.insert(shared.end(), group.begin(), group.end());
    return;
  }
}

// One run file read back in blocks.
class RunReader {
 public:
  explicit RunReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
  ~RunReader() {
    if (file_ != nullptr) std::fclose(file_);
  }
  bool ok() const { return file_ != nullptr && !failed_; }
  // False at the end.
  bool Next(WayNode& node) {
    if (at_ == block_.size()) {
      block_.resize(kBlock);
      const size_t n =
          file_ == nullptr ? 0 : std::fread(block_.data(), sizeof(WayNode), kBlock, file_);
      // Next returns false for a read error just as for the end of the file; failed_ lets ok()
      // tell them apart.
      if (n == 0 && file_ != nullptr && std::ferror(file_)) failed_ = true;
      block_.resize(n);
      at_ = 0;
      if (n == 0) return false;
    }
    node = block_[at_++];
    return true;
  }

 private:
  static constexpr size_t kBlock = 4096;
  std::FILE* file_;
  std::vector<WayNode> block_;
  size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

WayNodeSorter::WayNodeSorter(std::string runPrefix, size_t runSize)
    : runPrefix_(std::move(runPrefix)), runSize_(std::max<size_t>(runSize, 1)) {}

VnBase::Status WayNodeSorter::Add(const WayNode& node) {
  pending_.push_back(node);
  if (pending_.size() >= runSize_) return WriteRun();
  return VnBase::Status::Ok();
}

VnBase::Status WayNodeSorter::WriteRun() {
  std::sort(pending_.begin(), pending_.end(), Before);
  const std::string path = runPrefix_ + std::to_string(runs_.size());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return VnBase::Status::IoError(path + ": cannot be written (" + std::strerror(errno) + ")");
  }
  runs_.push_back(path);
  int error = 0;  // of the first call that failed
  if (std::fwrite(pending_.data(), sizeof(WayNode), pending_.size(), file) != pending_.size()) {
    error = errno != 0 ? errno : EIO;
  }
  // What the stream still held is written at the close.
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) {
    return VnBase::Status::IoError(path + ": write failed (" + std::strerror(error) + ")");
  }
  pending_.clear();
  return VnBase::Status::Ok();
}

VnBase::Status WayNodeSorter::Shared(std::vector<WayNode>& shared) {
  shared.clear();
  std::vector<WayNode> group;
  auto take = [&](const WayNode& n) {
    if (!group.empty() && group.front().node != n.node) {
      KeepShared(group, shared);
      group.clear();
    }
    group.push_back(n);
  };
  if (runs_.empty()) {
    // All of them in memory: no file at all.
    std::sort(pending_.begin(), pending_.end(), Before);
    for (const WayNode& n : pending_) take(n);
  } else {
    // The remainder becomes the last run, so the merge reads from files alone.
    if (!pending_.empty()) VN_RETURN_IF_FAILED(WriteRun());
    std::vector<std::unique_ptr<RunReader>> readers;
    using Head = std::pair<WayNode, size_t>;
    // priority_queue keeps the greatest on top; the swapped arguments make that the smallest node
    // id, then way.
    auto later = [](const Head& a, const Head& b) { return Before(b.first, a.first); };
    std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
    for (size_t r = 0; r < runs_.size(); ++r) {
      readers.push_back(std::make_unique<RunReader>(runs_[r]));
      WayNode n;
      if (readers.back()->Next(n)) heads.emplace(n, r);
    }
    while (!heads.empty()) {
      const Head head = heads.top();
      heads.pop();
      take(head.first);
      WayNode n;
      // The run just taken from supplies the next head, so the heap holds at most one node per
      // run. Runs (1,7),(4,7) and (4,9) come out as nodes 1, 4, 4, and node 4 is kept.
      if (readers[head.second]->Next(n)) heads.emplace(n, head.second);
    }
    for (size_t r = 0; r < runs_.size(); ++r) {
      // On this failure `shared` may already hold part of the result.
      if (!readers[r]->ok()) return VnBase::Status::IoError(runs_[r] + ": read failed");
      std::remove(runs_[r].c_str());
    }
  }
  // take closes a group only when a new id arrives, so the last one is closed here.
  if (!group.empty()) KeepShared(group, shared);
  pending_.clear();
  pending_.shrink_to_fit();
  runs_.clear();
  return VnBase::Status::Ok();
}

}  // namespace Importer
