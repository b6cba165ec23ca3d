// Query::AsyncResultContainer<T, Q>: the name ids of the owner's last query,
// with one record slot per id that is read only when first asked for.
//
// How a slot is read is up to the installed ResultReader (usually a
// ReaderHolder<R> around a stateless reader type R with an operation
// `bool Read(T& record, DataReader& data, uint32_t nameId)`). The container
// owns its reader and borrows `data`, the owner's feature attribute reader.
//
// Template parameters:
// - T: the record type (Query::Result or Query::AdaPoi); default
//   constructible, a new T being an empty record.
// - Q: the owner, which holds the container by value and so may still be
//   incomplete here. The container uses nothing of Q except the trait
//   ResultDataReaderOf<Q>, whose `Type` is the feature reader handed to the
//   readers: Query::QueryDataReader unless specialised. A test double owner
//   specialises the trait to name its own feature reader stand-in.
//
// Protocol: the owner sets `ready` false, runs its query (which calls
// Fill), sets `ready` true, then uses Count and At. While `ready` is false
// Count is 0 and At reads nothing.
//
// Threads: At and ReadAt may be called from any number of threads at once;
// an entry is read at most once between two Fill calls, under `mutex`, and
// its read flag is an atomic bit, so the unlocked test is race-free.
// Everything else (construction, Fill, Clear, SetReader, destruction) runs
// on the owner's thread while no other thread is inside At.
#ifndef VN_KPAD_ASYNC_RESULT_CONTAINER_H_
#define VN_KPAD_ASYNC_RESULT_CONTAINER_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/thread.h"

namespace Query {

class QueryDataReader;  // the feature attribute reader

template <typename Q>
struct ResultDataReaderOf {
  using Type = QueryDataReader;
};

template <typename T, typename Q>
class AsyncResultContainer {
 public:
  using DataReader = typename ResultDataReaderOf<Q>::Type;

  // The reader interface: fills `record` from the feature of `nameId`
  // through `data`; true when it accepts the feature. The container does
  // not act on the answer: a slot counts as read either way.
  struct ResultReader {
    virtual ~ResultReader() = default;
    virtual bool Read(T& record, DataReader& data, uint32_t nameId) = 0;
  };

  // Adapts a stateless reader type R to the interface.
  template <typename R>
  struct ReaderHolder : ResultReader {
    bool Read(T& record, DataReader& source, uint32_t nameId) override {
      return reader.Read(record, source, nameId);
    }
    R reader;
  };

  // `source` is borrowed and must outlive every read; null reads nothing.
  explicit AsyncResultContainer(DataReader* source) : data(source) {}
  virtual ~AsyncResultContainer() {
    Clear();
    delete reader;
  }
  AsyncResultContainer(const AsyncResultContainer&) = delete;
  AsyncResultContainer& operator=(const AsyncResultContainer&) = delete;

  // Drops every entry; `ready`, the reader and `data` stay. No lock.
  void Clear() {
    ids.clear();
    results.clear();
    readFlags.reset();
  }

  // Clear, delete the current reader, take ownership of `newReader`
  // (null: none installed).
  void SetReader(ResultReader* newReader) {
    Clear();
    delete reader;
    reader = newReader;
  }

  // Clear; then, when `callerIds` is not empty and a reader is installed,
  // take its ids over (the caller's array is left empty) and give each an
  // empty, unread slot. Otherwise the caller's array is not touched. Reads
  // nothing.
  void Fill(std::vector<uint32_t>& callerIds) {
    Clear();
    if (callerIds.empty() || reader == nullptr) return;
    const size_t count = callerIds.size();
    results.resize(count);
    const size_t words = (count + kFlagBits - 1) / kFlagBits;
    readFlags.reset(new std::atomic<uint32_t>[words]);
    for (size_t w = 0; w < words; ++w) {
      readFlags[w].store(0, std::memory_order_relaxed);
    }
    ids.swap(callerIds);
  }

  // The entry count while `ready` is true, otherwise 0.
  uint32_t Count() const { return ready ? static_cast<uint32_t>(ids.size()) : 0; }

  // The record of entry `i`, read first when `ready` is true and it is
  // still unread. An index at or above the entry count (outside the
  // contract) gets a blank record shared by all such calls, which the
  // caller must not change.
  T& At(uint32_t i) {
    if (i >= ids.size()) return blank;
    if (ready) ReadAt(i);
    return results[i];
  }

  // Reads entry `i` unless it was read since the last Fill, or there is no
  // such entry, no reader or no feature reader.
  void ReadAt(uint32_t i) {
    if (reader == nullptr || data == nullptr || i >= ids.size()) return;
    std::atomic<uint32_t>& word = readFlags[i / kFlagBits];
    const uint32_t bit = uint32_t{1} << (i % kFlagBits);
    if (word.load(std::memory_order_acquire) & bit) return;
    VnThread::ScopedLock lock(mutex);
    if (word.load(std::memory_order_relaxed) & bit) return;
    reader->Read(results[i], *data, ids[i]);
    word.fetch_or(bit, std::memory_order_release);
  }

 private:
  static constexpr uint32_t kFlagBits = 32;

  VnThread::FastMutex mutex;  // held while an entry is read

 public:
  // The owner's statement that the entries belong to a finished query;
  // the container never changes it. Atomic so that the owner may set it
  // while other threads call At.
  std::atomic<bool> ready{false};

 private:
  std::vector<uint32_t> ids;
  // One bit per entry, set once its slot has been read.
  std::unique_ptr<std::atomic<uint32_t>[]> readFlags;
  std::vector<T> results;
  ResultReader* reader = nullptr;  // owned
  DataReader* data;                // borrowed
  T blank{};
};

}  // namespace Query

#endif  // VN_KPAD_ASYNC_RESULT_CONTAINER_H_
