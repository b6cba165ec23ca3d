// A search instance set up from the command's options through the exported
// functions only: settings naming the index directory and its map data,
// the area (checked to exist), category, road and search type; then the
// keys typed one at a time and the results read back.
#ifndef VN_TOOLS_SEARCH_SESSION_H_
#define VN_TOOLS_SEARCH_SESSION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/command_status.h"
#include "velnar/vnsearch.h"

namespace VnTool {

// Options of `vnsearch search` and `vnsearch keypad`.
struct SearchOptions {
  std::string index;
  std::string type;
  std::string input = "pinyin";
  bool hasArea = false;
  int32_t area = 0;
  int level = -2;  // -2: found from the area tree
  int category = -1;
  std::string road;
  int maxResults = 20;
  std::string keys;
  bool json = false;
};

// What the library answered to one keyword.
struct KeyAnswer {
  std::u16string keyword;
  std::u16string next;  // characters that may follow
  unsigned matches = 0;
  bool isNull = true;
};

// The status word of VNSearchGetStatus in words; "" for VN_STATUS_OK.
std::string StatusWords(short status);

// One-line user errors; each names what is wrong.
bool CheckIndexDirectory(const std::string& dir, std::string& error);
bool ParseSearchType(const std::string& name, VN_SearchStatusType& type, std::string& error);
bool ParseInputMethod(const std::string& name, int& method, std::string& error);
bool CheckCategory(int category, std::string& error);
// The name of input method 0..3 ("hanzi", "pinyin", "english", "fullpinyin").
const char* InputName(int method);
// The input method's name where it changes what a search of `type` reads,
// "" where it does not: telephone searches type digits, crossroad searches
// name the road in full and read English names only for English input.
std::string InputShown(VN_SearchStatusType type, int inputMethod);
// Settings naming `dir` and its map data.
Velnar::SEARCH_SETTING SettingsFor(const std::string& dir, int inputMethod, int maxResults);
// The level (0..2) of area `code` in the index's area tree, found by
// listing the areas level by level; -1 when no area has that code.
int FindAreaLevel(const std::string& dir, int32_t code);

class KeypadSession {
 public:
  KeypadSession();
  ~KeypadSession();
  KeypadSession(const KeypadSession&) = delete;
  KeypadSession& operator=(const KeypadSession&) = delete;

  // Checks the options, configures the instance and starts the search;
  // false with a one-line `error`: a usage error when the options are
  // wrong whatever the index holds (checked first), a failure when the
  // index refuses them. `keys` receives the typed keys as 16-bit units
  // (upper-cased for pinyin, full pinyin and English input).
  bool Open(const SearchOptions& options, std::u16string& keys, CommandError& error);
  // Checks that the map data's code page holds every typed character.
  bool CheckKeys(const std::u16string& keys, std::string& error) const;

  // The answer of the start (empty keyword).
  const KeyAnswer& first() const { return first_; }
  VN_SearchStatusType type() const { return type_; }
  int inputMethod() const { return inputMethod_; }
  // Describes the area searched ("whole map", "area 640100 (level 1)").
  const std::string& areaText() const { return areaText_; }
  // The area searched: its code and level, level -1 for the whole map.
  int32_t areaCode() const { return areaCode_; }
  int areaLevel() const { return areaLevel_; }

  KeyAnswer Type(const std::u16string& keyword);
  // The results of the current keyword (at most maxResults).
  std::vector<Velnar::SearchResult> Results();
  // The status word of the last start or keystroke (VN_STATUS_*).
  short Status() const;

 private:
  // The pieces of Open, in its order; each false with a one-line `error`.
  bool ReadKeys(const SearchOptions& options, std::u16string& keys, std::string& error) const;
  bool SetCategory(const SearchOptions& options, std::string& error);
  bool SetRoad(const SearchOptions& options, const std::u16string& keys, std::string& error);
  bool SetArea(const SearchOptions& options, std::string& error);
  // Configures the instance and takes the answer of the start.
  void Start(const SearchOptions& options);

  void* handle_;
  VN_SearchStatusType type_ = VN_SEARCH_NONE;
  int inputMethod_ = 1;
  int maxResults_ = 20;
  KeyAnswer first_;
  std::string areaText_;
  int32_t areaCode_ = 0;
  int areaLevel_ = -1;
};

}  // namespace VnTool

#endif  // VN_TOOLS_SEARCH_SESSION_H_
