// The alternatives a navigation team would otherwise use, asked exactly
// the question of a keystroke of the library: how many admitted names
// hold the keyword where the search kind lets it begin (capped like the
// library's count), and which characters follow it there (Chinese
// characters: after the last term, the first 256 by names). Each engine is
// built over one case's admitted names (so the area and category
// restriction costs it nothing at search time).
#ifndef VN_BENCH_ALTERNATIVES_H_
#define VN_BENCH_ALTERNATIVES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_cases.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vnbench {

// The library's count cap: counts above it are answered as the cap.
constexpr unsigned kCountCap = 4095;

struct Question {
  std::u16string key;
  const std::vector<std::u16string>* terms = nullptr;  // Marks::kTerms
};

struct Answer {
  unsigned count = 0;   // capped
  std::u16string next;  // the following characters, ascending, each once
  bool operator==(const Answer& o) const { return count == o.count && next == o.next; }
};

// A scan of every admitted name held in memory.
class BruteForce {
 public:
  explicit BruteForce(const SearchCase& c) : c_(c) {}
  Answer Ask(const Question& q);

 private:
  const SearchCase& c_;
};

// What a developer writes first: the previous keystroke's matches (name
// and position) kept in memory and narrowed when the keyword grows; any
// other keyword is a scan. For Chinese characters it keeps the names that
// hold every character typed, and counts those holding the terms in order.
class Incremental {
 public:
  explicit Incremental(const SearchCase& c) : c_(c) {}
  Answer Ask(const Question& q);

 private:
  const SearchCase& c_;
  std::u16string key_;
  bool valid_ = false;
  std::vector<std::pair<uint32_t, uint32_t>> hits_;  // (name, position), names ascending
};

// SQLite FTS5 with the trigram tokenizer, in memory. Keywords anywhere:
// a phrase MATCH from three characters, LIKE '%key%' below (a scan).
// Word starts: the texts stored after a space and the keyword looked for
// after one. Syllable starts (full pinyin): every suffix of a text that
// begins at a syllable start stored after a space, the keyword looked for
// after one. From the start: LIKE 'key%'. Chinese characters: one
// LIKE '%term%' per term, the order checked in code. The count and the
// following characters are computed in code from the rows returned.
class Fts5Trigram {
 public:
  explicit Fts5Trigram(const SearchCase& c);
  ~Fts5Trigram();
  Fts5Trigram(const Fts5Trigram&) = delete;
  Fts5Trigram& operator=(const Fts5Trigram&) = delete;
  bool ok() const { return ok_; }
  Answer Ask(const Question& q);

 private:
  sqlite3_stmt* Statement(const std::string& sql);

  const SearchCase& c_;
  sqlite3* db_ = nullptr;
  std::vector<std::pair<std::string, sqlite3_stmt*>> statements_;
  bool ok_ = false;
};

// The answer's characters as the library's alphabet order leaves them:
// ascending, each once.
std::u16string Sorted(std::u16string chars);

}  // namespace vnbench

#endif  // VN_BENCH_ALTERNATIVES_H_
