// Which names some search can find, for the builder's warning about those
// that none can (a name with nothing any index holds: an area named in
// neither Han characters nor Latin letters, and without pinyin). Each
// suffix index stage adds the name ids its generator gives a text with a
// marked position, from its own thread; the counts are read once every
// stage is done.
#ifndef VN_INDEXER_BUILDER_SEARCHABLE_NAMES_H_
#define VN_INDEXER_BUILDER_SEARCHABLE_NAMES_H_

#include <cstdint>
#include <mutex>
#include <vector>

namespace Indexer {

class SearchableNames {
 public:
  // Names of the features ("Poi_Ac") and of the areas ("Ada_POI").
  SearchableNames(size_t features, size_t areas) : features_(features), areas_(areas) {}

  // Marks the names whose `found[id]` is true, of the area features when
  // `areaSet`. Safe from any number of threads.
  void Add(bool areaSet, const std::vector<bool>& found);

  // Names no stage marked.
  uint64_t UnfoundFeatures() const { return Unfound(features_); }
  uint64_t UnfoundAreas() const { return Unfound(areas_); }

 private:
  uint64_t Unfound(const std::vector<bool>& found) const;

  mutable std::mutex lock_;
  std::vector<bool> features_, areas_;
};

}  // namespace Indexer

#endif  // VN_INDEXER_BUILDER_SEARCHABLE_NAMES_H_
