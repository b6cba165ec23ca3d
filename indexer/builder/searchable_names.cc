/*
 * Merges the marks of the stages into one shared flag per name under a mutex, and counts the flags
 * still false.
 */
#include "indexer/builder/searchable_names.h"

namespace Indexer {

void SearchableNames::Add(bool areaSet, const std::vector<bool>& found) {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<bool>& names = areaSet ? areas_ : features_;
  // Ids past the shorter vector are ignored.
  for (size_t i = 0; i < names.size() && i < found.size(); ++i) {
    if (found[i]) names[i] = true;
  }
}

uint64_t SearchableNames::Unfound(const std::vector<bool>& found) const {
  std::lock_guard<std::mutex> hold(lock_);
  uint64_t n = 0;
  for (bool f : found) n += !f;
  return n;
}

}  // namespace Indexer
