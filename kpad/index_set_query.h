// Query::IndexSetQuery<T>: the keypad query over one index file set, as the
// query engine sees it. It binds the keypad suffix query, the feature
// attribute reader of the set, a result container of records T with an
// exchangeable reader, an optional filter and an optional sorter. Execute
// leaves the matching name ids in the container, whose entries are read
// into records on first access.
//
// Ownership: owns `data`, `container` (which owns the installed reader) and
// `query` (which owns the filter holder); borrows `sorter`; shares
// `mapFiles`, the map data of the set it opened, with every query that has
// the same file open (mapdata/shared_map_files.h). Members are destroyed
// query first, then data, mapFiles last, so that nothing outlives what it
// points at.
//
// Life cycle: closed after construction and after Close; open after a
// successful Open. The reader survives Open and Close (only the entries
// are emptied); the filter is dropped whenever `query` closes, that is by
// Open and Close.
//
// Threads: Open, Close, Execute, SetFilter and UseReader run on the owner's
// thread, unlocked, while no other thread is inside container.At. The map
// file set serialises its own use; the area data is the suffix index
// reader's own copy.
#ifndef VN_KPAD_INDEX_SET_QUERY_H_
#define VN_KPAD_INDEX_SET_QUERY_H_

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "indexset/index_paths.h"
#include "kpad/async_result_container.h"
#include "kpad/keypad_search.h"
#include "kpad/result.h"
#include "kpad/sorter.h"
#include "mapdata/query_data_reader.h"

namespace Query {
namespace Internal {

// The suffix query's filter around a filter binder: asks the binder about
// every candidate and passes the start of every run on, so that a filter
// that removes duplicates works per run. Holds its own copy of the binder.
template <typename Binder>
class IndexSearch::FilterHolder : public IndexSearch::Filter {
 public:
  explicit FilterHolder(const Binder& b) : binder(b) {}
  bool Accept(uint32_t nameId) override { return binder.Accept(nameId); }
  void BeginRun() override { binder.BeginRun(); }

  Binder binder;
};

// Calls f.BeginRun() when F has one; a filter without it keeps no state
// across runs.
template <typename F>
auto BeginFilterRun(F& f, int) -> decltype(f.BeginRun(), void()) {
  f.BeginRun();
}
template <typename F>
void BeginFilterRun(F&, long) {}

// The parts of Open and Close that do not depend on the record type.
// OpenIndexSet: takes the map file set of paths.mapFile (AcquireMapFiles),
// closes `query` and `data` and lets go of the previous `mapFiles`, then
// holds the new set in `mapFiles`, links `data` to it, opens the feature
// index file and opens `query` (which loads its own copy of
// paths.areaDataFile).
// Answers the first failure (the map data's is about paths.mapFile): an entry without a terminator
// within its 257 bytes, the map data, a map file set without a feature reader (`data` then stays
// linked, with no feature index, so every read fails), the feature index (unlinked again) or the
// suffix index or pad file (`data` closed).
VnBase::Status OpenIndexSet(Query::QueryDataReader& data, KeypadSearch& query,
                            std::shared_ptr<MapFileSet>& mapFiles, const IndexPaths& paths);
void CloseIndexSet(Query::QueryDataReader& data, KeypadSearch& query,
                   std::shared_ptr<MapFileSet>& mapFiles);

}  // namespace Internal

template <typename T>
class IndexSetQuery {
 public:
  using Container = AsyncResultContainer<T, IndexSetQuery<T>>;

  // A filter F with `bool Accept(QueryDataReader&, uint32_t nameId)` and
  // optionally `void BeginRun()`, bound to this query's feature reader.
  template <typename F>
  struct FilterBinder {
    bool Accept(uint32_t nameId) { return filter.Accept(*data, nameId); }
    void BeginRun() { Internal::BeginFilterRun(filter, 0); }

    QueryDataReader* data;
    F filter;
  };

  IndexSetQuery() : container(&data) {}
  virtual ~IndexSetQuery() {
    container.Clear();
    container.ready = false;
  }
  IndexSetQuery(const IndexSetQuery&) = delete;
  IndexSetQuery& operator=(const IndexSetQuery&) = delete;

  // Closes everything, then opens the set of `paths` (see OpenIndexSet).
  // The map data is opened only when no query holds the file now at
  // mapFile open already. An empty padFile is no pad. On failure
  // the instance is closed (but see OpenIndexSet for a missing reader).
  bool Open(const IndexPaths& paths) { return OpenReporting(paths).ok(); }
  // Open, answering the first failure (see OpenIndexSet).
  VnBase::Status OpenReporting(const IndexPaths& paths) {
    container.Clear();
    container.ready = false;
    return Internal::OpenIndexSet(data, query, mapFiles, paths);
  }

  // Empties the container, marks it not ready, closes query and data.
  void Close() {
    container.Clear();
    container.ready = false;
    Internal::CloseIndexSet(data, query, mapFiles);
  }

  // Installs ReaderHolder<R> as the container's reader (emptying the
  // container and deleting the previous reader). Out of memory leaves no
  // reader, so later queries deliver no entries.
  template <typename R>
  void UseReader() {
    container.SetReader(new (std::nothrow) typename Container::template ReaderHolder<R>());
  }

  // Empties the container and fills it with at most maxCount name ids.
  // With sortResults and no filter: the first maxCount of all matches in
  // page order (IndexSearch::BestNames, ranked by the sorter when one is
  // linked). Otherwise (a filtered search lists crossroads by rank alone):
  // the suffix query's first maxCount ids, sorted by the sorter when the
  // query succeeded and sortResults is set. Whatever ids the query left
  // reach the container, even when it failed. Reads no record. Not open:
  // the container stays empty.
  void Execute() {
    container.Clear();
    try {
      std::vector<uint32_t> ids;
      if (sortResults && query.filter == nullptr) {
        query.BestNames(ids, maxCount, sorter);
      } else if (query.DoQuery(ids, maxCount) && sortResults && sorter != nullptr) {
        sorter->Sort(data, ids);
      }
      container.Fill(ids);
    } catch (const std::bad_alloc&) {
      container.Clear();
    }
  }

  // Installs a filter holder with a binder of `filter` to `data` into the
  // suffix query (deleting its current filter) and marks the query dirty,
  // so the next ComputeNext recomputes. `filter` stays the caller's; the
  // holder filters with its own copy. Crossroad searches only (records of
  // Query::Result). False, with no filter installed, when out of memory.
  template <typename F>
  bool SetFilter(const F& filter) {
    static_assert(std::is_same<T, Result>::value, "filters serve Query::Result queries");
    query.dirty = true;
    try {
      const FilterBinder<F> binder{&data, filter};
      Internal::IndexSearch::Filter* holder =
          new (std::nothrow) Internal::IndexSearch::FilterHolder<FilterBinder<F>>(binder);
      query.SetFilter(holder);
      return holder != nullptr;
    } catch (const std::bad_alloc&) {
      query.SetFilter(nullptr);
      return false;
    }
  }

  std::shared_ptr<MapFileSet> mapFiles;  // what data.mapFiles points at
  QueryDataReader data;
  Container container;
  Internal::KeypadSearch query;
  Sorter* sorter = nullptr;  // borrowed; null: no sorting
  uint32_t maxCount = 0;     // set by the owner before each Execute
  bool sortResults = false;  // set by the owner before each Execute
};

}  // namespace Query

#endif  // VN_KPAD_INDEX_SET_QUERY_H_
