// vnsearch keypad: an interactive on-screen keypad over a keypad search.
// The keys that may follow the typed keyword are highlighted and the others
// dimmed, and listed as text; a key that may not follow is refused and the
// keyword kept. Chinese characters (input 0) have no keys: the characters
// that follow the keyword in names are a pick list (most names first),
// and any character may be typed, since terms may stand apart. The match
// count and the first results follow each key. Laid out for 80x24; the
// terminal is restored on every way out.
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/command_status.h"
#include "tools/result_output.h"
#include "tools/search_commands.h"
#include "tools/terminal_text.h"

namespace VnTool {
namespace {

constexpr int kEscape = 27;
constexpr int kCtrlC = 3;
constexpr int kFirstResultRow = 11;
constexpr int kHelpRow = 23;
constexpr int kPickRow = 5;
constexpr int kPickRows = 3;
constexpr int kPickWidth = 3;  // a character (two columns) and a space

// Holds the terminal in curses mode for its lifetime.
class Screen {
 public:
  Screen() {
    // newterm reports failure by a null pointer, where initscr would end the process; this lets
    // Run print its own message.
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) return;
    raw();  // Ctrl-C arrives as a key, so the keypad quits through endwin
    noecho();
    keypad(stdscr, TRUE);
    // Curses waits this many milliseconds after an Escape to see whether a key sequence follows.
    // The short wait makes a lone Esc quit promptly.
    set_escdelay(25);
    curs_set(0);
  }
  ~Screen() {
    if (screen_ == nullptr) return;
    endwin();
    delscreen(screen_);
  }
  // A copy would end the same curses screen a second time in its destructor.
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  bool ok() const { return screen_ != nullptr; }

 private:
  SCREEN* screen_;
};

// The keys of the on-screen keypad of each input.
std::vector<std::u16string> KeyRows(VN_SearchStatusType type, int input) {
  if (type == VN_SEARCH_TELEPHONE) return {u"1234567890"};
  if (input == 0) return {};  // characters: only what may follow is shown
  std::vector<std::u16string> rows = {u"ABCDEFGHIJKLM", u"NOPQRSTUVWXYZ", u"1234567890"};
  // Only input 2 takes a blank in a keyword, so the space joins the digit row as a key of its own.
  if (input == 2) rows.back() += u' ';
  return rows;
}

class Keypad {
 public:
  Keypad(KeypadSession& session, const SearchOptions& options)
      : session_(session),
        options_(options),
        rows_(KeyRows(session.type(), session.inputMethod())),
        picking_(session.type() != VN_SEARCH_TELEPHONE && session.inputMethod() == 0) {
    answer_ = session_.first();
    Fetch();
  }

  void Run() {
    for (;;) {
      Draw();
      wint_t key = 0;
      const int kind = get_wch(&key);
      if (kind == ERR) continue;
      if (kind == KEY_CODE_YES) {
        if (!OnCode(static_cast<int>(key))) return;
      } else if (key == kEscape || key == kCtrlC) {
        return;
      } else if (key == '\t' && picking_) {
        Pick();
      } else if (key == '\n' || key == '\r') {
        ShowDetails();
      } else if (key == 127 || key == 8) {
        Erase();
      } else if (key >= 0x20) {
        Add(static_cast<char32_t>(key));
      }
    }
  }

 private:
  bool OnCode(int code) {
    if (code == KEY_UP && selected_ > 0) --selected_;
    if (code == KEY_DOWN && selected_ + 1 < results_.size()) ++selected_;
    if (code == KEY_LEFT && picked_ > 0) --picked_;
    if (code == KEY_RIGHT && picked_ + 1 < answer_.next.size()) ++picked_;
    if (code == KEY_BACKSPACE || code == KEY_DC) Erase();
    if (code == KEY_ENTER) ShowDetails();
    return true;
  }

  void Add(char32_t c) {
    std::u16string key;
    if (c >= 0x10000) {
      key += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      key += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      key += static_cast<char16_t>(c);
    }
    if (session_.inputMethod() != 0 && key[0] >= u'a' && key[0] <= u'z')
      key[0] = static_cast<char16_t>(key[0] - u'a' + u'A');
    std::string error;
    if (keyword_.size() + key.size() > 127) {
      message_ = "the keyword holds at most 127 characters";
    } else if (!picking_ && answer_.next.find(key) == std::u16string::npos) {
      // The search would answer no match: the keyword stays as it is.
      message_ = "key " + UnitsToUtf8(key) + " leads nowhere: no name goes on with it";
    } else if (!session_.CheckKeys(key, error)) {
      message_ = error;
    } else {
      keyword_ += key;
      Ask();
    }
  }

  // Adds the character picked from the list.
  void Pick() {
    if (picked_ < answer_.next.size()) Add(answer_.next[picked_]);
  }

  void Erase() {
    if (keyword_.empty()) return;
    size_t n = 1;
    // A low surrogate at the end means the last character fills two units. Both go together, or
    // half a character would remain in the keyword.
    if (keyword_.size() >= 2 && keyword_.back() >= 0xDC00 && keyword_.back() < 0xE000) n = 2;
    keyword_.resize(keyword_.size() - n);
    Ask();
  }

  void Ask() {
    message_.clear();
    answer_ = session_.Type(keyword_);
    picked_ = 0;
    Fetch();
  }

  void Fetch() {
    results_ = ToRows(session_.Results());
    // The new list may be shorter than the old one, so the selection returns to the top rather
    // than point past its end.
    selected_ = 0;
  }

  bool MayFollow(char16_t c) const { return answer_.next.find(c) != std::u16string::npos; }

  void Put(int y, int x, const std::string& text, attr_t attributes = A_NORMAL) {
    // Skips text that starts outside a small terminal. It also keeps COLS - x above zero, as a
    // negative width would become a huge size_t.
    if (y >= LINES || x >= COLS) return;
    attron(attributes);
    mvaddstr(y, x, FitWidth(text, static_cast<size_t>(COLS - x)).c_str());
    attroff(attributes);
  }

  void Draw() {
    erase();
    const std::string input = InputShown(session_.type(), session_.inputMethod());
    Put(0, 0,
        "vnsearch keypad: " + options_.type + " search, " +
            (input.empty() ? "" : input + " input, ") + session_.areaText(),
        A_REVERSE);
    Put(2, 0, "Keyword: " + UnitsToUtf8(keyword_) + "_");
    Put(3, 0, "Matches: " + MatchesText(answer_.matches));
    int y = 5;
    for (const std::u16string& row : rows_) {
      int x = 2;
      for (char16_t c : row) {
        const bool on = MayFollow(c);
        attron(on ? (A_REVERSE | A_BOLD) : A_DIM);
        mvaddstr(y, x, (" " + ShowKey(c) + " ").c_str());
        attroff(on ? (A_REVERSE | A_BOLD) : A_DIM);
        x += 4;
      }
      ++y;
    }
    if (picking_) {
      DrawPickList();
    } else {
      // Every key that may follow as text, those beyond the keypad's keys
      // (characters, signs) too.
      const std::string allowed = NextKeysText(answer_.next);
      Put(8, 2, "Allowed keys: " + (allowed == "-" ? std::string("none") : allowed));
    }
    DrawResults();
    if (!message_.empty()) Put(kHelpRow - 1, 0, message_, A_BOLD);
    Put(kHelpRow, 0,
        picking_ ? "type  Left/Right+Tab picks  Backspace deletes  Up/Down  Enter shows  Esc quits"
                 : "type keys  Backspace deletes  Up/Down picks  Enter shows  Esc quits",
        A_DIM);
    refresh();
  }

  // The characters that follow, in the search's order, a page of them at
  // a time around the picked one.
  void DrawPickList() {
    const size_t perRow = static_cast<size_t>((COLS > 4 ? COLS - 4 : 1) / kPickWidth);
    const size_t page = perRow * kPickRows;
    const size_t first = picked_ / page * page;
    for (size_t i = first; i < answer_.next.size() && i < first + page; ++i) {
      const int y = kPickRow + static_cast<int>((i - first) / perRow);
      const int x = 2 + kPickWidth * static_cast<int>((i - first) % perRow);
      const attr_t look = i == picked_ ? (A_REVERSE | A_BOLD) : A_NORMAL;
      Put(y, x, ShowKey(answer_.next[i]), look);
    }
    std::string line = "Next characters: none";
    if (!answer_.next.empty())
      line = "Next characters: " + std::to_string(picked_ + 1) + " of " +
             std::to_string(answer_.next.size()) + ", most names first; Tab adds " +
             ShowKey(answer_.next[picked_]);
    Put(8, 2, line);
  }

  void DrawResults() {
    const size_t room = static_cast<size_t>(kHelpRow - 1 - kFirstResultRow);
    std::string heading = "Results: none";
    if (!results_.empty())
      heading = "Results: first " + std::to_string(results_.size()) + " of " +
                MatchesText(answer_.matches);
    Put(kFirstResultRow - 1, 0, heading);
    // Scrolls so that the picked result stays on screen.
    const size_t top = selected_ >= room ? selected_ - room + 1 : 0;
    for (size_t i = top; i < results_.size() && i - top < room; ++i) {
      const ResultRow& r = results_[i];
      std::string line = (i == selected_ ? "> " : "  ") + FitWidth(std::to_string(i + 1), 3) +
                         FitWidth(r.name, 30) + " " +
                         FitWidth(r.code.empty() ? std::to_string(r.adminCode) : r.code, 7) +
                         PositionText(r.lon, r.lat);
      Put(kFirstResultRow + static_cast<int>(i - top), 0, line,
          i == selected_ ? A_REVERSE : A_NORMAL);
    }
  }

  void ShowDetails() {
    if (results_.empty()) return;
    const ResultRow& r = results_[selected_];
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"name", r.name},
        {"english name", r.englishName},
        {"code", r.code},
        {"position", PositionText(r.lon, r.lat)},
        {"address", r.address},
        {"telephone", r.phone},
        {"own", r.own},
        {"admin code",
         session_.type() == VN_SEARCH_ADA ? std::to_string(r.adminCode) : std::string()}};
    // Eight fields plus four rows for the border, a blank row and the hint make 12, so on 24 lines
    // the box starts at row 6.
    const int height = static_cast<int>(fields.size()) + 4;
    const int width = COLS < 76 ? COLS : 76;
    const int top = LINES > height ? (LINES - height) / 2 : 0;
    WINDOW* box = newwin(height, width, top, (COLS - width) / 2);
    if (box == nullptr) return;
    ::box(box, 0, 0);
    mvwaddstr(box, 0, 2, " Result details ");
    for (size_t i = 0; i < fields.size(); ++i) {
      const std::string text =
          FitWidth(fields[i].first, 13) + (fields[i].second.empty() ? "-" : fields[i].second);
      // Two columns on either side are kept free, so long text does not overwrite the border.
      mvwaddstr(box, static_cast<int>(i) + 1, 2,
                FitWidth(text, static_cast<size_t>(width - 4)).c_str());
    }
    mvwaddstr(box, height - 2, 2, "any key returns");
    wrefresh(box);
    wint_t key = 0;
    wget_wch(box, &key);
    delwin(box);
    // Marks the whole main window as changed, so the next refresh repaints the area the box
    // covered.
    touchwin(stdscr);
  }

  KeypadSession& session_;
  const SearchOptions& options_;
  const std::vector<std::u16string> rows_;
  const bool picking_;  // Chinese characters: the followers are a pick list
  size_t picked_ = 0;
  std::u16string keyword_;
  KeyAnswer answer_;
  std::vector<ResultRow> results_;
  size_t selected_ = 0;
  std::string message_;
};

// The search types of the keypad: those typed key by key.
bool CheckKeypadType(const std::string& type, CommandError& error) {
  if (type == "crossroad") {
    error = UsageError(
        "a crossroad search takes no keys; use `vnsearch search --type crossroad --road NAME`");
    return false;
  }
  for (const char* t : {"ada", "area", "road", "poi", "tel"})
    if (type == t) return true;
  error = UsageError("unknown search type \"" + type + "\" (one of ada or area, road, poi, tel)");
  return false;
}

int Run(const SearchOptions& options) {
  const char* command = "keypad";
  CommandError error;
  if (!CheckKeypadType(options.type, error)) return Report(command, error, false);
  KeypadSession session;
  std::u16string keys;
  if (!session.Open(options, keys, error)) return Report(command, error, false);
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return Report(command, Failure("needs a terminal"), false);
  }
  std::setlocale(LC_ALL, "");
  std::string failure;
  {
    Screen screen;
    if (!screen.ok()) {
      return Report(command, Failure("cannot use this terminal"), false);
    }
    try {
      Keypad(session, options).Run();
    } catch (const std::exception& e) {
      failure = e.what();  // reported once the terminal is restored
    }
  }
  if (!failure.empty()) return Report(command, Failure(failure), false);
  return kExitOk;
}

}  // namespace

int RunKeypad(const SearchOptions& options) {
  try {
    return Run(options);
  } catch (const std::exception& e) {
    return Report("keypad", Failure(e.what()), false);
  }
}

}  // namespace VnTool
