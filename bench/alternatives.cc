#include "bench/alternatives.h"

#include <algorithm>
#include <bitset>

#include <sqlite3.h>

#include "bench/typed_texts.h"

namespace vnbench {

namespace {

// The following units seen, as a bit per unit.
struct Followers {
  std::bitset<65536> seen;
  std::u16string list;
  void Add(char16_t c) {
    if (!seen[c]) {
      seen[c] = true;
      list.push_back(c);
    }
  }
  std::u16string Take() {
    std::sort(list.begin(), list.end());
    return list;
  }
};

// `starts`: the text's syllable starts, for Marks::kSyllables.
bool Marked(Marks marks, const std::u16string& t, size_t i, const std::vector<bool>* starts) {
  switch (marks) {
    case Marks::kEverywhere:
      return true;
    case Marks::kWordStarts:
      return t[i] != u' ' && (i == 0 || t[i - 1] == u' ');
    case Marks::kStart:
      return i == 0;
    case Marks::kTerms:
      return true;
    case Marks::kSyllables:
      return starts != nullptr && i < starts->size() && (*starts)[i];
  }
  return false;
}

// Every marked position of `t` where `key` begins, reported to `hit`.
template <typename Hit>
void EachMatch(Marks marks, const std::u16string& t, const std::u16string& key, Hit hit,
               const std::vector<bool>* starts = nullptr) {
  if (key.size() > t.size()) return;
  if (marks == Marks::kStart) {
    if (t.compare(0, key.size(), key) == 0) hit(0);
    return;
  }
  for (size_t at = t.find(key); at != std::u16string::npos; at = t.find(key, at + 1))
    if (Marked(marks, t, at, starts)) hit(at);
}

// The syllable starts of name `n`, when the case has them.
const std::vector<bool>* StartsOf(const SearchCase& c, size_t n) {
  return n < c.starts.size() ? &c.starts[n] : nullptr;
}

// The row FTS5 stores for text `n`: with word starts, the text after a
// space; with syllable starts, every suffix that begins at one, each after
// a space (the texts hold no space), so that a keyword after a space
// matches exactly at the syllable starts.
std::string RowText(const SearchCase& c, size_t n) {
  const std::u16string& t = c.texts[n];
  if (c.marks == Marks::kWordStarts) return " " + Utf8(t);
  if (c.marks != Marks::kSyllables) return Utf8(t);
  std::u16string row;
  for (size_t i = 0; i < t.size(); ++i)
    if (Marked(c.marks, t, i, StartsOf(c, n))) row += u" " + t.substr(i);
  return Utf8(row);
}

// Keywords looked for after a space (RowText).
bool AfterSpace(Marks marks) { return marks == Marks::kWordStarts || marks == Marks::kSyllables; }

// The LIKE of a pattern around `text`. The trigram table serves a LIKE
// holding three characters in a row from its index; for fewer it should
// scan, but SQLite 3.40 then answers a pattern of one or two Chinese
// characters with no row at all (their UTF-8 is three bytes or more), so
// those are asked as "+t LIKE", which the table cannot take and SQLite
// scans itself.
std::string Like(const std::u16string& text) { return text.size() >= 3 ? "t LIKE ?" : "+t LIKE ?"; }

}  // namespace

std::u16string Sorted(std::u16string chars) {
  std::sort(chars.begin(), chars.end());
  chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
  return chars;
}

namespace {

// A Chinese-character answer from the names that hold the terms: their
// count, capped, and the characters the library offers (the first 256 by
// names), as a set.
Answer TermAnswer(const std::vector<std::u16string>& held,
                  const std::vector<std::u16string>& terms) {
  Answer a;
  a.count = std::min(static_cast<unsigned>(held.size()), kCountCap);
  a.next = Sorted(vntest::OrderedTermFollowers(held, terms));
  return a;
}

}  // namespace

Answer BruteForce::Ask(const Question& q) {
  Answer a;
  if (c_.marks == Marks::kTerms) {
    std::vector<std::u16string> held;
    for (const std::u16string& t : c_.texts)
      if (vntest::HoldsInOrder(t, *q.terms)) held.push_back(t);
    return TermAnswer(held, *q.terms);
  }
  Followers next;
  unsigned count = 0;
  for (size_t n = 0; n < c_.texts.size(); ++n) {
    const std::u16string& t = c_.texts[n];
    bool hit = false;
    EachMatch(
        c_.marks, t, q.key,
        [&](size_t at) {
          hit = true;
          if (at + q.key.size() < t.size()) next.Add(t[at + q.key.size()]);
        },
        StartsOf(c_, n));
    count += hit;
  }
  a.count = std::min(count, kCountCap);
  a.next = next.Take();
  return a;
}

Answer Incremental::Ask(const Question& q) {
  Answer a;
  const bool grows =
      valid_ && q.key.size() > key_.size() && q.key.compare(0, key_.size(), key_) == 0;
  std::vector<std::pair<uint32_t, uint32_t>> kept;
  if (c_.marks == Marks::kTerms) {
    // Names holding every character typed: a superset of the names that
    // hold the terms in order, whatever the segmentation.
    auto holdsAll = [&](const std::u16string& t, size_t from) {
      for (size_t i = from; i < q.key.size(); ++i)
        if (t.find(q.key[i]) == std::u16string::npos) return false;
      return true;
    };
    if (grows) {
      for (const auto& h : hits_)
        if (holdsAll(c_.texts[h.first], key_.size())) kept.push_back(h);
    } else {
      for (uint32_t n = 0; n < c_.texts.size(); ++n)
        if (holdsAll(c_.texts[n], 0)) kept.push_back({n, 0});
    }
    std::vector<std::u16string> held;
    for (const auto& h : kept)
      if (vntest::HoldsInOrder(c_.texts[h.first], *q.terms)) held.push_back(c_.texts[h.first]);
    a = TermAnswer(held, *q.terms);
  } else {
    Followers next;
    uint32_t last = UINT32_MAX;
    unsigned count = 0;
    auto keep = [&](uint32_t n, uint32_t at) {
      kept.push_back({n, at});
      const std::u16string& t = c_.texts[n];
      if (at + q.key.size() < t.size()) next.Add(t[at + q.key.size()]);
      if (n != last) ++count;
      last = n;
    };
    if (grows) {
      const std::u16string more = q.key.substr(key_.size());
      for (const auto& [n, at] : hits_) {
        const std::u16string& t = c_.texts[n];
        if (t.compare(at + key_.size(), more.size(), more) == 0) keep(n, at);
      }
    } else {
      for (uint32_t n = 0; n < c_.texts.size(); ++n)
        EachMatch(
            c_.marks, c_.texts[n], q.key, [&](size_t at) { keep(n, static_cast<uint32_t>(at)); },
            StartsOf(c_, n));
    }
    a.count = std::min(count, kCountCap);
    a.next = next.Take();
  }
  hits_.swap(kept);
  key_ = q.key;
  valid_ = true;
  return a;
}

Fts5Trigram::Fts5Trigram(const SearchCase& c) : c_(c) {
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) return;
  if (sqlite3_exec(db_, "CREATE VIRTUAL TABLE names USING fts5(t, tokenize='trigram')", nullptr,
                   nullptr, nullptr) != SQLITE_OK)
    return;
  sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db_, "INSERT INTO names(rowid, t) VALUES(?, ?)", -1, &insert, nullptr) !=
      SQLITE_OK)
    return;
  for (size_t i = 0; i < c.texts.size(); ++i) {
    const std::string t = RowText(c, i);
    sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(i));
    sqlite3_bind_text(insert, 2, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "INSERT INTO names(names) VALUES('optimize')", nullptr, nullptr, nullptr);
  ok_ = true;
}

Fts5Trigram::~Fts5Trigram() {
  for (auto& s : statements_) sqlite3_finalize(s.second);
  if (db_ != nullptr) sqlite3_close(db_);
}

sqlite3_stmt* Fts5Trigram::Statement(const std::string& sql) {
  for (auto& s : statements_)
    if (s.first == sql) return s.second;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return nullptr;
  statements_.push_back({sql, s});
  return s;
}

Answer Fts5Trigram::Ask(const Question& q) {
  Answer a;
  if (!ok_ || q.key.empty()) return a;
  // The typed texts hold no quote, % or _: nothing needs escaping.
  std::vector<std::string> patterns;
  std::string sql;
  if (c_.marks == Marks::kTerms) {
    sql = "SELECT t FROM names WHERE";
    for (size_t i = 0; i < q.terms->size(); ++i) {
      sql += i == 0 ? " " : " AND ";
      sql += Like((*q.terms)[i]);
      patterns.push_back("%" + Utf8((*q.terms)[i]) + "%");
    }
  } else {
    const std::u16string key = AfterSpace(c_.marks) ? u" " + q.key : q.key;
    if (c_.marks == Marks::kStart) {
      sql = "SELECT t FROM names WHERE " + Like(key);
      patterns.push_back(Utf8(key) + "%");
    } else if (key.size() >= 3) {
      sql = "SELECT t FROM names WHERE names MATCH ?";
      patterns.push_back("\"" + Utf8(key) + "\"");
    } else {
      sql = "SELECT t FROM names WHERE " + Like(key);
      patterns.push_back("%" + Utf8(key) + "%");
    }
  }
  sqlite3_stmt* s = Statement(sql);
  if (s == nullptr) return a;
  for (size_t i = 0; i < patterns.size(); ++i)
    sqlite3_bind_text(s, static_cast<int>(i + 1), patterns[i].c_str(),
                      static_cast<int>(patterns[i].size()), SQLITE_STATIC);
  // The rows are decoded to check them exactly: LIKE folds ASCII case and
  // the terms' order and the marked positions are no part of the query.
  Followers next;
  unsigned count = 0;
  const std::u16string key = AfterSpace(c_.marks) ? u" " + q.key : q.key;
  std::vector<std::u16string> held;  // Marks::kTerms
  while (sqlite3_step(s) == SQLITE_ROW) {
    const std::u16string t = Utf16(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    if (c_.marks == Marks::kTerms) {
      if (vntest::HoldsInOrder(t, *q.terms)) held.push_back(t);
      continue;
    }
    bool hit = false;
    // With syllable starts, a space after the keyword is where a stored
    // suffix ends (RowText), not a following character.
    const bool suffixes = c_.marks == Marks::kSyllables;
    EachMatch(AfterSpace(c_.marks) ? Marks::kEverywhere : c_.marks, t, key, [&](size_t at) {
      hit = true;
      if (at + key.size() < t.size() && !(suffixes && t[at + key.size()] == u' '))
        next.Add(t[at + key.size()]);
    });
    count += hit;
  }
  sqlite3_reset(s);
  if (c_.marks == Marks::kTerms) return TermAnswer(held, *q.terms);
  a.count = std::min(count, kCountCap);
  a.next = next.Take();
  return a;
}

}  // namespace vnbench
