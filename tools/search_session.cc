/*
 * Turns command-line options into a configured search handle and passes keywords to it. Open
 * checks the options first, then the index directory, then the area, and ends with Start, which
 * hands over the settings and keeps the first answer. Type, Status and Results then work on that
 * same handle, so they belong after a successful Open. Finding the level of an area uses separate
 * short-lived handles, which leaves the session's own handle untouched.
 */
#include "tools/search_session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "indexset/index_set_manifest.h"
#include "tools/terminal_text.h"

namespace VnTool {
namespace {

using namespace Velnar;

constexpr int kListRoom = 200;  // the most records one search delivers
// The map data's place after the index directory.
const std::string& MapFile() {
  // Built once, with the slash included, so callers append it directly to the directory and its
  // size counts toward the path limit.
  static const std::string file = std::string("/") + Query::FileName(Query::IndexFile::kPoiMapData);
  return file;
}

// Admin codes of the areas one level below `code` at `level` (-1: the
// first level of the whole map).
std::vector<int32_t> ListAreas(const std::string& dir, int level, int32_t code) {
  std::vector<int32_t> codes;
  void* h = VNSearchCreate();
  // Without a handle the list is empty, just as for an area with nothing below it, so the walk
  // through the tree goes on with the next area.
  if (h == nullptr) return codes;
  VNSearchSetSetting(h, SettingsFor(dir, 1, kListRoom));
  if (level < 0) {
    VNSearchSetCountryID(h, 0);
  } else {
    AdaInfo info{};
    info.adminCode = code;
    VNSearchSetAdaInfo(h, static_cast<VN_AdaLevel>(level), info);
  }
  VNSearchSetType(h, VN_SEARCH_ADA);
  unsigned matches = 0, nextCount = 0;
  if (VNSearchStartAdvanced(h, matches, nextCount) != nullptr && matches > 0) {
    // The buffer has as many records as the settings above allow results.
    std::vector<SearchResult> r(kListRoom);
    const short n = VNSearchGetResult(h, r.data());
    // The second condition keeps the loop inside the buffer whatever count is returned; a negative
    // count skips it.
    for (short i = 0; i < n && i < kListRoom; ++i) codes.push_back(r[i].adminCode);
  }
  VNSearchDestroy(h);
  return codes;
}

// Compares the decimal digits from the left: 110105 and 110200 share "110", which gives 3.
size_t CommonDigits(int32_t a, int32_t b) {
  const std::string x = std::to_string(a), y = std::to_string(b);
  size_t n = 0;
  while (n < x.size() && n < y.size() && x[n] == y[n]) ++n;
  return n;
}

// Depth-first through the tree; areas sharing more leading digits with
// `code` are visited first, so codes that nest by digits are found at once.
int Descend(const std::string& dir, int level, std::vector<int32_t> areas, int32_t code) {
  // `areas` are the areas at `level`; the answer is the level at which `code` was found, or -1.
  if (std::find(areas.begin(), areas.end(), code) != areas.end()) return level;
  // Level 2 is the last one, so the recursion looks through at most three nested lists.
  if (level >= 2) return -1;
  // For code 110105, area 110000 shares 3 digits and 120000 shares 1, so 110000 is tried first.
  // The stable sort keeps the library's order among equals.
  std::stable_sort(areas.begin(), areas.end(), [code](int32_t a, int32_t b) {
    return CommonDigits(a, code) > CommonDigits(b, code);
  });
  for (int32_t a : areas) {
    // Every step down runs a new search for the areas below `a`. A code that does not exist
    // therefore costs a walk through the whole tree.
    const int found = Descend(dir, level + 1, ListAreas(dir, level, a), code);
    if (found >= 0) return found;
  }
  return -1;
}

// Covers pinyin, english and fullpinyin as numbered by ParseInputMethod; hanzi is 0 and stays out.
bool IsAsciiKeys(int inputMethod) { return inputMethod >= 1 && inputMethod <= 3; }

std::string Hex(char32_t c) {
  char text[16];
  // Pads to at least four digits: 0x41 gives U+0041, while 0x1F600 gives U+1F600.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

// An empty answer means there is nothing to say; a number without words of its own is shown as it
// is.
std::string StatusWords(short status) {
  switch (status) {
    case VN_STATUS_OK:
      return "";
    case VN_STATUS_NO_INDEX_DIRECTORY:
      return "the index directory is missing or unreadable";
    case VN_STATUS_FILE_MISSING:
      // The status test compares this wording and the one for damaged files literally, so a change
      // here needs one there.
      return "a file the search needs is missing from the index directory";
    case VN_STATUS_FILE_DAMAGED:
      return "a file the search needs is damaged";
    case VN_STATUS_MAP_UNREADABLE:
      return "the map data cannot be read";
    case VN_STATUS_INVALID_POSITION:
      return "the position is invalid";
    default:
      return "status " + std::to_string(status);
  }
}

Velnar::SEARCH_SETTING SettingsFor(const std::string& dir, int inputMethod, int maxResults) {
  SEARCH_SETTING s;
  // Clears the fields that are not set below.
  std::memset(&s, 0, sizeof s);
  std::snprintf(s.indexPath, sizeof s.indexPath, "%s", dir.c_str());
  // snprintf would cut a path that does not fit, so CheckIndexDirectory has to accept the
  // directory beforehand.
  std::snprintf(s.mapPath, sizeof s.mapPath, "%s%s", dir.c_str(), MapFile().c_str());
  s.inputMethod = inputMethod;
  s.maxResults = maxResults;
  return s;
}

bool CheckIndexDirectory(const std::string& dir, std::string& error) {
  struct stat st;
  if (dir.empty() || stat(dir.c_str(), &st) != 0) {
    error = "index directory " + dir + " does not exist";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = dir + " is not a directory";
    return false;
  }
  // The 1 is for the terminating zero. If mapPath had 100 bytes and the file part 12, a directory
  // of 87 bytes would just fit.
  if (dir.size() + MapFile().size() + 1 > sizeof(SEARCH_SETTING::mapPath)) {
    error = "index directory path is too long (at most " +
            std::to_string(sizeof(SEARCH_SETTING::mapPath) - MapFile().size() - 1) + " bytes)";
    return false;
  }
  const std::string map = dir + MapFile();
  // The map data file is what marks a directory as an index. Other files are not checked here;
  // their absence shows up later as a search status.
  if (stat(map.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = dir + " is not an index directory (no " +
            Query::FileName(Query::IndexFile::kPoiMapData) +
            "; make one with "
            "`vnsearch build`)";
    return false;
  }
  return true;
}

// Matches the name exactly, including case, and leaves `type` unchanged when nothing matches.
bool ParseSearchType(const std::string& name, VN_SearchStatusType& type, std::string& error) {
  static const struct {
    const char* name;
    VN_SearchStatusType type;
  } kTypes[] = {{"ada", VN_SEARCH_ADA},       {"area", VN_SEARCH_ADA},
                {"road", VN_SEARCH_ROAD},     {"poi", VN_SEARCH_POI},
                {"tel", VN_SEARCH_TELEPHONE}, {"crossroad", VN_SEARCH_CROSSROAD}};
  for (const auto& t : kTypes) {
    if (name == t.name) {
      type = t.type;
      return true;
    }
  }
  error = "unknown search type \"" + name + "\" (one of ada or area, road, poi, tel, crossroad)";
  return false;
}

// These numbers go unchanged into the search settings, and InputName turns them back into names,
// so the two must agree.
bool ParseInputMethod(const std::string& name, int& method, std::string& error) {
  if (name == "hanzi") {
    method = 0;
  } else if (name == "pinyin") {
    method = 1;
  } else if (name == "english") {
    method = 2;
  } else if (name == "fullpinyin") {
    method = 3;
  } else {
    error = "unknown input method \"" + name + "\" (one of hanzi, pinyin, fullpinyin, english)";
    return false;
  }
  return true;
}

bool CheckCategory(int category, std::string& error) {
  // The range has a gap: 31 and 34 pass, 32 and 33 are refused.
  if ((category >= 1 && category <= 31) || (category >= 34 && category <= 36)) return true;
  error =
      "category " + std::to_string(category) + " is not a point-of-interest category (1-31, 34-36)";
  return false;
}

const char* InputName(int method) {
  return method == 1 ? "pinyin" : method == 2 ? "english" : method == 3 ? "fullpinyin" : "hanzi";
}

std::string InputShown(VN_SearchStatusType type, int inputMethod) {
  switch (type) {
    case VN_SEARCH_TELEPHONE:
      return "";  // digits whatever the input method
    case VN_SEARCH_CROSSROAD:
      // The road is named in full; only English input reads other names.
      return inputMethod == 2 ? InputName(inputMethod) : "";
    default:  // areas, roads and points of interest: an index of each method
      return InputName(inputMethod);
  }
}

int FindAreaLevel(const std::string& dir, int32_t code) {
  // Level -1 lists the first level of the whole map, which Descend counts as level 0.
  return Descend(dir, 0, ListAreas(dir, -1, 0), code);
}

// A handle that could not be created is not reported here; Open checks for it.
KeypadSession::KeypadSession() : handle_(VNSearchCreate()) {}

KeypadSession::~KeypadSession() { VNSearchDestroy(handle_); }

bool KeypadSession::Open(const SearchOptions& o, std::u16string& keys, CommandError& error) {
  std::string m;
  // Reads m at the moment it is called, so a helper that has filled in m need only return false.
  auto fail = [&error, &m](int status) {
    error = {status, m};
    return false;
  };
  if (handle_ == nullptr) {
    m = "cannot create a search instance";
    return fail(kExitFailure);
  }
  // Type and input method come first because the later steps read them: ReadKeys depends on the
  // input method, SetCategory and SetRoad on the type.
  if (!ParseSearchType(o.type, type_, m) || !ParseInputMethod(o.input, inputMethod_, m))
    return fail(kExitUsage);
  if (o.maxResults < 1 || o.maxResults > 200) {
    m = "--max must be 1 to 200";
    return fail(kExitUsage);
  }
  // A level of -2 means that no --level was given; SetArea reads it the same way.
  if (!o.hasArea && o.level != -2) {
    m = "--level needs --area CODE";
    return fail(kExitUsage);
  }
  maxResults_ = o.maxResults;
  // Mistakes visible in the command line alone end with the usage status. The keys are read before
  // SetRoad, which refuses them for a crossroad search.
  if (!ReadKeys(o, keys, m) || !SetCategory(o, m) || !SetRoad(o, keys, m)) return fail(kExitUsage);
  // What depends on the files ends with the failure status. The directory is checked first because
  // SetArea runs searches in it.
  if (!CheckIndexDirectory(o.index, m) || !SetArea(o, m)) return fail(kExitFailure);
  Start(o);
  return true;
}

bool KeypadSession::ReadKeys(const SearchOptions& o, std::u16string& keys,
                             std::string& error) const {
  if (!Utf8ToUnits(o.keys, keys)) {
    error = "the keys are not valid UTF-8";
    return false;
  }
  // Counts UTF-16 units, so a character beyond U+FFFF counts as two.
  if (keys.size() > 127) {
    error = "keyword longer than 127 characters";
    return false;
  }
  // Only a to z change, so a typed "d" becomes "D"; digits and other characters stay, as does all
  // hanzi input.
  if (IsAsciiKeys(inputMethod_))
    for (char16_t& k : keys)
      if (k >= u'a' && k <= u'z') k = static_cast<char16_t>(k - u'a' + u'A');
  return true;
}

bool KeypadSession::SetCategory(const SearchOptions& o, std::string& error) {
  if (type_ == VN_SEARCH_POI) {
    // A negative category means that none was given, which is an error for poi and required for
    // the other types.
    if (o.category < 0) {
      error = "a poi search needs --category N";
      return false;
    }
    if (!CheckCategory(o.category, error)) return false;
    VNSearchSetPOICategory(handle_, static_cast<short>(o.category));
  } else if (o.category >= 0) {
    error = "--category applies to poi searches only";
    return false;
  }
  return true;
}

bool KeypadSession::SetRoad(const SearchOptions& o, const std::u16string& keys,
                            std::string& error) {
  // Zero-filled, because std::copy below writes the name without a terminator; the length check
  // has to come before that copy.
  RoadInfo road{};
  if (type_ == VN_SEARCH_CROSSROAD) {
    std::u16string name;
    if (o.road.empty()) {
      error = "a crossroad search needs --road NAME";
      return false;
    }
    if (!Utf8ToUnits(o.road, name)) {
      error = "the road name is not valid UTF-8";
      return false;
    }
    if (name.size() > 127) {
      error = "road name longer than 127 characters";
      return false;
    }
    if (!keys.empty()) {
      error = "a crossroad search takes no keys: the road name is its keyword";
      return false;
    }
    std::copy(name.begin(), name.end(), road.roadName);
    VNSearchSetRoadInfo(handle_, road);
  } else if (!o.road.empty()) {
    error = "--road applies to crossroad searches only";
    return false;
  }
  return true;
}

// The area: code 0 (or none) is the whole map.
bool KeypadSession::SetArea(const SearchOptions& o, std::string& error) {
  areaText_ = "whole map";
  if (o.hasArea && o.area != 0) {
    // The level is looked up even when --level is given, so a wrong one is refused with the actual
    // level in the message.
    const int level = FindAreaLevel(o.index, o.area);
    if (level < 0) {
      error = "area code " + std::to_string(o.area) + " does not exist in this index";
      return false;
    }
    if (o.level != -2 && o.level != level) {
      error = "area " + std::to_string(o.area) + " is at level " + std::to_string(level) +
              ", not " + std::to_string(o.level);
      return false;
    }
    // An ada search lists the areas one level below the chosen one, and level 2 has none.
    if (type_ == VN_SEARCH_ADA && level >= 2) {
      error = "area " + std::to_string(o.area) + " is at the last level: no areas lie below it";
      return false;
    }
    AdaInfo info{};
    info.adminCode = o.area;
    VNSearchSetAdaInfo(handle_, static_cast<VN_AdaLevel>(level), info);
    areaText_ = "area " + std::to_string(o.area) + " (level " + std::to_string(level) + ")";
    areaCode_ = o.area;
    areaLevel_ = level;
  } else if (type_ == VN_SEARCH_CROSSROAD) {
    AdaInfo whole{};  // code 0: the root area, the whole map
    VNSearchSetAdaInfo(handle_, VN_ADA_LEVEL0, whole);
  } else {
    VNSearchSetCountryID(handle_, 0);
  }
  return true;
}

// Runs last in Open, once category, road and area are on the handle. The answer kept in first_ is
// the one before any key: the matches so far and the keys that may come first.
void KeypadSession::Start(const SearchOptions& o) {
  VNSearchSetSetting(handle_, SettingsFor(o.index, inputMethod_, maxResults_));
  VNSearchSetType(handle_, type_);
  unsigned matches = 0, nextCount = 0;
  const char16_t* next = VNSearchStartAdvanced(handle_, matches, nextCount);
  // A null answer is remembered separately, since an empty list of next keys would look the same
  // in first_.next.
  first_.isNull = next == nullptr;
  first_.matches = matches;
  if (next != nullptr) first_.next = next;
}

bool KeypadSession::CheckKeys(const std::u16string& keys, std::string& error) const {
  const char32_t bad = FirstUnmappable(keys);
  if (bad == 0) return true;
  std::string text;
  // A character beyond U+FFFF does not fit one char16_t, so the message gives just its number.
  if (bad < 0x10000) {
    text = UnitsToUtf8(std::u16string(1, static_cast<char16_t>(bad)));
  }
  error = "keyword: character " + Hex(bad) + (text.empty() ? "" : " (" + text + ")") +
          " does not exist in the map data's code page";
  return false;
}

// Takes the whole keyword rather than the latest key, so removing a key means calling it again
// with a shorter keyword.
KeyAnswer KeypadSession::Type(const std::u16string& keyword) {
  KeyAnswer a;
  a.keyword = keyword;
  std::u16string k = keyword;
  // Even an empty keyword gives the call a buffer with one zero unit.
  k.push_back(u'\0');
  unsigned nextCount = 0;
  const char16_t* next = VNSearchStep(handle_, &k[0], a.matches, nextCount);
  a.isNull = next == nullptr;
  if (next != nullptr) a.next = next;
  return a;
}

short KeypadSession::Status() const {
  // Starts as OK, which is the answer if the call leaves the variable alone.
  short status = VN_STATUS_OK;
  VNSearchGetStatus(handle_, status);
  return status;
}

std::vector<Velnar::SearchResult> KeypadSession::Results() {
  // Sized by the same maxResults_ that Start passed in the settings, so Open must have succeeded
  // before.
  std::vector<SearchResult> r(static_cast<size_t>(maxResults_));
  std::memset(r.data(), 0, r.size() * sizeof(SearchResult));
  short n = VNSearchGetResult(handle_, r.data());
  // Brings the count into range: with room for 20 records, -1 becomes 0 and 25 becomes 20.
  if (n < 0) n = 0;
  r.resize(std::min<size_t>(static_cast<size_t>(n), r.size()));
  return r;
}

}  // namespace VnTool
