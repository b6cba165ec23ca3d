#include "bench/alternatives.h"

#include <chrono>
#include <string_view>

#include <sqlite3.h>

#include "bench/typed_texts.h"

namespace vnbench {

bool CollectNext(const std::u16string& text, const std::u16string& key, std::set<char16_t>& next) {
  bool hit = false;
  for (size_t at = text.find(key); at != std::u16string::npos; at = text.find(key, at + 1)) {
    hit = true;
    if (at + key.size() < text.size()) next.insert(text[at + key.size()]);
  }
  return hit;
}

AltAnswer BruteForce::Ask(const std::u16string& key, unsigned limit) const {
  AltAnswer a;
  for (size_t i = 0; i < texts_.size(); ++i) {
    if (!CollectNext(texts_[i], key, a.next)) continue;
    if (a.count++ < limit) a.first.push_back(static_cast<int64_t>(i));
  }
  return a;
}

namespace {

// The next characters after `key` in a UTF-8 row, read in place: decoding
// the whole row would charge SQLite for our conversion.
bool CollectNextUtf8(const char* text, const std::string& key, std::set<char16_t>& next) {
  if (text == nullptr) return false;
  const std::string_view t(text);
  bool hit = false;
  for (size_t at = t.find(key); at != std::string_view::npos; at = t.find(key, at + 1)) {
    hit = true;
    size_t p = at + key.size();
    if (p >= t.size()) continue;
    const unsigned char c = static_cast<unsigned char>(t[p]);
    char32_t u = c;
    if (c >= 0xE0 && p + 2 < t.size())
      u = ((c & 0x0F) << 12) | ((t[p + 1] & 0x3F) << 6) | (t[p + 2] & 0x3F);
    else if (c >= 0xC0 && p + 1 < t.size())
      u = ((c & 0x1F) << 6) | (t[p + 1] & 0x3F);
    next.insert(static_cast<char16_t>(u));
  }
  return hit;
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return nullptr;
  return s;
}

}  // namespace

Fts5Trigram::Fts5Trigram(const std::vector<std::u16string>& texts) {
  const auto start = std::chrono::steady_clock::now();
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) return;
  if (sqlite3_exec(db_, "CREATE VIRTUAL TABLE names USING fts5(t, tokenize='trigram')", nullptr,
                   nullptr, nullptr) != SQLITE_OK)
    return;
  sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = Prepare(db_, "INSERT INTO names(rowid, t) VALUES(?, ?)");
  if (insert == nullptr) return;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string t = Utf8(texts[i]);
    sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(i));
    sqlite3_bind_text(insert, 2, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "INSERT INTO names(names) VALUES('optimize')", nullptr, nullptr, nullptr);
  matchLimit_ = Prepare(db_, "SELECT rowid FROM names WHERE names MATCH ? LIMIT ?");
  matchAll_ = Prepare(db_, "SELECT t FROM names WHERE names MATCH ?");
  likeLimit_ = Prepare(db_, "SELECT rowid FROM names WHERE t LIKE ? LIMIT ?");
  likeAll_ = Prepare(db_, "SELECT t FROM names WHERE t LIKE ?");
  ok_ = matchLimit_ && matchAll_ && likeLimit_ && likeAll_;
  buildSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Fts5Trigram::~Fts5Trigram() {
  for (sqlite3_stmt* s : {matchLimit_, matchAll_, likeLimit_, likeAll_}) sqlite3_finalize(s);
  if (db_ != nullptr) sqlite3_close(db_);
}

AltAnswer Fts5Trigram::Ask(const std::u16string& key, unsigned limit) {
  AltAnswer a;
  if (!ok_ || key.empty()) return a;
  const bool phrase = key.size() >= 3;
  // A phrase in double quotes (the keywords hold no quote); LIKE needs no
  // escaping either: the typed texts hold no % or _.
  const std::string pattern = phrase ? "\"" + Utf8(key) + "\"" : "%" + Utf8(key) + "%";
  sqlite3_stmt* first = phrase ? matchLimit_ : likeLimit_;
  sqlite3_stmt* all = phrase ? matchAll_ : likeAll_;
  sqlite3_bind_text(first, 1, pattern.c_str(), static_cast<int>(pattern.size()), SQLITE_STATIC);
  sqlite3_bind_int(first, 2, static_cast<int>(limit));
  while (sqlite3_step(first) == SQLITE_ROW) a.first.push_back(sqlite3_column_int64(first, 0));
  sqlite3_reset(first);
  sqlite3_bind_text(all, 1, pattern.c_str(), static_cast<int>(pattern.size()), SQLITE_STATIC);
  const std::string key8 = Utf8(key);
  while (sqlite3_step(all) == SQLITE_ROW) {
    // LIKE folds ASCII case and the trigram table too; the texts are upper
    // case already, so every row holds the keyword itself.
    if (CollectNextUtf8(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)), key8, a.next))
      ++a.count;
  }
  sqlite3_reset(all);
  return a;
}

}  // namespace vnbench
