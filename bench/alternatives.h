// The alternatives a navigation team would otherwise use, asked the same
// question as a keystroke of the library: how many names hold the keyword,
// the first `limit` of them, and the characters that may follow it.
// Both match the keyword anywhere in the typed text of a name (a plain
// substring), which is at least as wide as every generator of the library.
#ifndef VN_BENCH_ALTERNATIVES_H_
#define VN_BENCH_ALTERNATIVES_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vnbench {

struct AltAnswer {
  unsigned count = 0;
  std::vector<int64_t> first;  // up to `limit` matching names
  std::set<char16_t> next;
};

// The next characters after every occurrence of `key` in `text`; true when
// there is one.
bool CollectNext(const std::u16string& text, const std::u16string& key, std::set<char16_t>& next);

// A scan over the names held in memory.
class BruteForce {
 public:
  explicit BruteForce(const std::vector<std::u16string>& texts) : texts_(texts) {}
  AltAnswer Ask(const std::u16string& key, unsigned limit) const;

 private:
  const std::vector<std::u16string>& texts_;
};

// SQLite FTS5 with the trigram tokenizer, in memory. A keyword of three
// characters or more is a phrase MATCH; a shorter one is a LIKE '%key%',
// which the trigram table answers by a scan. The first names come from a
// query with a LIMIT, the count and next characters from every match.
class Fts5Trigram {
 public:
  explicit Fts5Trigram(const std::vector<std::u16string>& texts);
  ~Fts5Trigram();
  Fts5Trigram(const Fts5Trigram&) = delete;
  Fts5Trigram& operator=(const Fts5Trigram&) = delete;
  bool ok() const { return ok_; }
  double buildSeconds() const { return buildSeconds_; }
  AltAnswer Ask(const std::u16string& key, unsigned limit);

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* matchLimit_ = nullptr;
  sqlite3_stmt* matchAll_ = nullptr;
  sqlite3_stmt* likeLimit_ = nullptr;
  sqlite3_stmt* likeAll_ = nullptr;
  bool ok_ = false;
  double buildSeconds_ = 0;
};

}  // namespace vnbench

#endif  // VN_BENCH_ALTERNATIVES_H_
