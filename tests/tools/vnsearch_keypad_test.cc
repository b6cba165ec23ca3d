// `vnsearch keypad` driven in an 80x24 tmux pane: typed keys change the
// highlighted keys, the match count and the results; the arrows pick a
// result, Enter shows it, Esc and Ctrl-C quit with the terminal restored.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "indexer/builder/source_parser.h"
#include "tests/query/sample_data_fixture.h"
#include "tests/tools/tool_runner.h"

namespace {

// A private tmux server on a socket of its own.
class Tmux {
 public:
  Tmux() : socket_(dir_.File("tmux.sock")) {}
  ~Tmux() { Run({"kill-server"}); }

  static bool Available() {
    Tmux probe;
    return probe.Run({"-V"}).rfind("tmux", 0) == 0;
  }

  // Runs tmux with `args`; its stdout.
  std::string Run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"tmux", "-u", "-f", "/dev/null", "-S", socket_};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const std::string out = dir_.File("out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int r = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) return "";
    int status = 0;
    waitpid(pid, &status, 0);
    return vntest::ReadAll(out);
  }

  // The screen, with attributes as SGR sequences.
  std::vector<std::string> Screen() { return vntest::Lines(Run({"capture-pane", "-p", "-e"})); }
  // Polls the screen until `ready` holds (every 50 ms, `tries` times).
  bool WaitFor(const std::function<bool(const std::string&)>& ready, int tries = 200) {
    for (int i = 0; i < tries; ++i) {
      if (ready(Run({"capture-pane", "-p"}))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool WaitForText(const std::string& text) {
    return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; });
  }
  std::string PaneStatus() {
    return Run({"display-message", "-p", "#{pane_dead} #{pane_dead_status}#{pane_dead_signal}"});
  }

 private:
  vntest::TempDir dir_;
  std::string socket_;
};

struct Cell {
  std::string text;
  bool reverse = false, dim = false;
};

// One captured line as cells: SGR parameters 0, 1, 2, 7, 22 and 27 are
// tracked, colours skipped.
std::vector<Cell> Cells(const std::string& line) {
  std::vector<Cell> cells;
  bool reverse = false, dim = false;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '\033' && i + 1 < line.size() && line[i + 1] == '[') {
      const size_t end = line.find_first_of("ABCDHJKm", i + 2);
      if (end == std::string::npos) break;
      if (line[end] == 'm') {
        std::vector<int> params;
        std::string p = line.substr(i + 2, end - i - 2);
        for (size_t at = 0; at <= p.size();) {
          const size_t semi = std::min(p.find(';', at), p.size());
          params.push_back(std::atoi(p.substr(at, semi - at).c_str()));
          at = semi + 1;
        }
        for (size_t k = 0; k < params.size(); ++k) {
          const int v = params[k];
          if (v == 0) reverse = dim = false;
          if (v == 2) dim = true;
          if (v == 7) reverse = true;
          if (v == 22) dim = false;
          if (v == 27) reverse = false;
          if (v == 38 || v == 48) k += (k + 1 < params.size() && params[k + 1] == 5) ? 2 : 4;
        }
      }
      i = end + 1;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(line[i]);
    const size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    cells.push_back({line.substr(i, n), reverse, dim});
    i += n;
  }
  return cells;
}

// The keypad's keys (screen rows 5 to 7) shown highlighted and dimmed.
void Keys(const std::vector<std::string>& screen, std::string& on, std::string& off) {
  on.clear();
  off.clear();
  for (size_t row = 5; row <= 7 && row < screen.size(); ++row)
    for (const Cell& c : Cells(screen[row])) {
      if (c.text == " ") continue;
      if (c.reverse) on += c.text;
      if (c.dim) off += c.text;
    }
}

class VnsearchKeypad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Tmux::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_FALSE(vntest::FixtureIndex().empty());
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    tmux.Run({"new-session", "-d", "-x", "80", "-y", "24", vntest::ToolPath(), "keypad", "--index",
              vntest::FixtureIndex(), "--type", "road", "--input", "pinyin"});
    tmux.Run({"set-option", "remain-on-exit", "on"});
    ASSERT_TRUE(tmux.WaitForText("Matches: 7")) << tmux.Run({"capture-pane", "-p"});
  }

  // Types tmux key names and waits for `text`.
  void Type(const std::vector<std::string>& keys, const std::string& text) {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux.Run(args);
    ASSERT_TRUE(tmux.WaitForText(text)) << tmux.Run({"capture-pane", "-p"});
  }

  // The highlighted keys once the screen shows them (it is redrawn after
  // the count).
  void ExpectHighlighted(const std::string& expected) {
    std::string on, off;
    tmux.WaitFor([&](const std::string&) {
      Keys(tmux.Screen(), on, off);
      return on == expected;
    });
    EXPECT_EQ(expected, on);
  }

  void ExpectQuitCleanly() {
    ASSERT_TRUE(tmux.WaitFor([&](const std::string&) {
      return tmux.PaneStatus().rfind("1 ", 0) == 0;
    })) << "the keypad ends";
    // tmux may mark the pane dead (its terminal closed) before it has the
    // exit status, and at times never shows it; a status shown must be 0.
    tmux.WaitFor([&](const std::string&) { return tmux.PaneStatus() != "1 \n"; }, 40);
    const std::string status = tmux.PaneStatus();
    if (status != "1 \n") {
      EXPECT_EQ("1 0\n", status) << "exit code 0, no signal";
    }
    EXPECT_EQ(std::string::npos, tmux.Run({"capture-pane", "-p"}).find("Keyword:"))
        << "the terminal's own screen is back";
  }

  Tmux tmux;
};

TEST_F(VnsearchKeypad, KeysHighlightWhatMayFollow) {
  std::string on, off;
  Keys(tmux.Screen(), on, off);
  EXPECT_EQ("ACDFGHJLNSTW", on);
  EXPECT_EQ(std::string::npos, off.find('A'));
  EXPECT_NE(std::string::npos, off.find('B'));
  EXPECT_NE(std::string::npos, off.find('0'));

  Type({"d"}, "Matches: 3");
  ExpectHighlighted("DJS");
  EXPECT_NE(std::string::npos, tmux.Run({"capture-pane", "-p"}).find("Keyword: D_"));

  Type({"s"}, "Matches: 1");
  ExpectHighlighted("H");
  EXPECT_TRUE(tmux.WaitForText("> 1  东三环路"));

  Type({"BSpace"}, "Matches: 3");  // back to "D"
  ExpectHighlighted("DJS");
  Type({"BSpace"}, "Matches: 7");
  ExpectHighlighted("ACDFGHJLNSTW");

  Type({"Escape"}, "");
  ExpectQuitCleanly();
}

// The allowed keys are listed as text; a key that is not among them is
// refused with a message and the keyword, count and keys stay.
TEST_F(VnsearchKeypad, ListsTheAllowedKeysAndRefusesTheOthers) {
  ASSERT_TRUE(tmux.WaitForText("Allowed keys: A C D F G H J L N S T W\n"));
  Type({"d"}, "Matches: 3");
  ASSERT_TRUE(tmux.WaitForText("Allowed keys: D J S\n"));
  Type({"b"}, "key B leads nowhere");
  const std::string screen = tmux.Run({"capture-pane", "-p"});
  EXPECT_NE(std::string::npos, screen.find("Keyword: D_")) << screen;
  EXPECT_NE(std::string::npos, screen.find("Matches: 3\n")) << screen;
  EXPECT_NE(std::string::npos, screen.find("Allowed keys: D J S\n")) << screen;
  ExpectHighlighted("DJS");
  Type({"j"}, "Keyword: DJ_");  // an allowed key clears the message
  EXPECT_TRUE(tmux.WaitFor(
      [](const std::string& s) { return s.find("leads nowhere") == std::string::npos; }));
  Type({"Escape"}, "");
  ExpectQuitCleanly();
}

TEST_F(VnsearchKeypad, FullPinyinHighlightsTheLettersThatFollowAnySyllable) {
  // The fixture's roads in full pinyin, scanned for each keyword typed.
  Indexer::SourceData source;
  Indexer::ReadSourceFile(vntest::SourceDir() + "/tests/data/builder_fixture.jsonl", true, source);
  std::vector<vntest::Text> roads;
  for (const Indexer::SourceFeature& f : source.features)
    if (f.layer == Indexer::SourceLayer::kRoad)
      roads.push_back(vntest::MarkSyllables(vntest::Attr(f, "pnm")));
  // The new session first, then the fixture's one goes: killing the only
  // session ends the server, and a session started while it ends is lost.
  const std::string first = tmux.Run({"display-message", "-p", "#{session_name}"});
  tmux.Run({"new-session", "-d", "-s", "fullpinyin", "-x", "80", "-y", "24", vntest::ToolPath(),
            "keypad", "--index", vntest::FixtureIndex(), "--type", "road", "--input",
            "fullpinyin"});
  tmux.Run({"kill-session", "-t", first.substr(0, first.find('\n'))});
  tmux.Run({"set-option", "remain-on-exit", "on"});
  std::u16string typed;
  for (const char* key : {"", "d", "a", "j", "i", "e"}) {
    SCOPED_TRACE(std::string("after ") + key);
    if (*key != 0) typed.push_back(static_cast<char16_t>(*key - 'a' + 'A'));
    std::set<char16_t> next;
    const unsigned matches = vntest::Scan(roads, typed, &next);
    ASSERT_GT(matches, 0u);
    if (*key != 0) tmux.Run({"send-keys", key});
    // The count ends its line: "Matches: 1" is not "Matches: 12".
    ASSERT_TRUE(tmux.WaitForText("Matches: " + std::to_string(matches) + "\n"))
        << tmux.Run({"capture-pane", "-p"});
    std::string highlighted;  // in the keypad's order: the letters, then the digits
    for (char k : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890"))
      if (next.count(static_cast<char16_t>(k)) != 0) highlighted += k;
    ExpectHighlighted(highlighted);
  }
  Type({"Escape"}, "");
  ExpectQuitCleanly();
}

// Areas by English: the provinces' names from the start of any word,
// scanned for each keyword typed.
TEST_F(VnsearchKeypad, EnglishAreasHighlightTheLettersThatFollowAWordStart) {
  Indexer::SourceData source;
  Indexer::ReadSourceFile(vntest::SourceDir() + "/tests/data/builder_fixture.jsonl", true, source);
  std::vector<vntest::Text> provinces;
  for (const Indexer::SourceArea& a : source.areas)
    if (a.level == 0) provinces.push_back(vntest::MarkWords(vntest::EnglishWords(a.english)));
  const std::string first = tmux.Run({"display-message", "-p", "#{session_name}"});
  tmux.Run({"new-session", "-d", "-s", "areas", "-x", "80", "-y", "24", vntest::ToolPath(),
            "keypad", "--index", vntest::FixtureIndex(), "--type", "ada", "--input", "english"});
  tmux.Run({"kill-session", "-t", first.substr(0, first.find('\n'))});
  tmux.Run({"set-option", "remain-on-exit", "on"});
  std::u16string typed;
  for (const char* key : {"", "s", "h", "a"}) {
    SCOPED_TRACE(std::string("after ") + key);
    if (*key != 0) typed.push_back(static_cast<char16_t>(*key - 'a' + 'A'));
    std::set<char16_t> next;
    const unsigned matches = vntest::Scan(provinces, typed, &next);
    ASSERT_GT(matches, 0u);
    if (*key != 0) tmux.Run({"send-keys", key});
    ASSERT_TRUE(tmux.WaitForText("Matches: " + std::to_string(matches) + "\n"))
        << tmux.Run({"capture-pane", "-p"});
    std::string highlighted;  // in the keypad's order: the letters, then the digits
    for (char k : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890"))
      if (next.count(static_cast<char16_t>(k)) != 0) highlighted += k;
    ExpectHighlighted(highlighted);
  }
  EXPECT_TRUE(tmux.WaitForText("上海市"));
  Type({"Escape"}, "");
  ExpectQuitCleanly();
}

TEST_F(VnsearchKeypad, ArrowsPickAndEnterShowsTheResult) {
  Type({"Down"}, "> 2  长安街");
  Type({"Enter"}, "Result details");
  EXPECT_TRUE(tmux.WaitForText("116.390000, 39.905000"));
  EXPECT_TRUE(tmux.WaitForText("东城区"));
  Type({"x"}, "Results: first 7 of 7");  // any key returns
  EXPECT_TRUE(tmux.WaitFor(
      [](const std::string& s) { return s.find("Result details") == std::string::npos; }));
  Type({"C-c"}, "");
  ExpectQuitCleanly();
}

}  // namespace
