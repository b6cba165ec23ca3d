/*
 * Turns a JSON object into a BuildConfig and answers questions about categories and generators
 * from it. LoadBuildConfig applies the keys one by one to a copy of the caller's configuration
 * with ApplyKey, which checks each value by itself, then has ValidateBuildConfig check the whole
 * before the copy replaces the original. The lookups at the end supply fallbacks for what the
 * configuration leaves out, and validation itself uses CategoryName so that it sees the names in
 * effect.
 */
#include "indexer/builder/build_config.h"

#include <cctype>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "indexset/index_set_manifest.h"
#include "mapdata/bounded_file.h"
#include "platform/code_page.h"

using VnBase::Status;
using VnBase::StatusCode;

namespace Indexer {
namespace {

using Json = nlohmann::json;

// The casts matter because std::isdigit is undefined for negative values, which a plain char can
// hold for bytes above 127.
bool IsCategoryCode(const std::string& s) {
  return s.size() == 4 && s[0] == 'P' && std::isdigit((unsigned char)s[1]) &&
         std::isdigit((unsigned char)s[2]) && std::isdigit((unsigned char)s[3]);
}

// `hi` is inclusive. Negative numbers and those written with a fraction, such as 1.0, are not
// unsigned in the parsed JSON and are refused; `out` is then left alone. There is no lower bound
// but 0, so callers that need at least 1 check it separately.
Status ReadUint(const Json& j, const char* key, uint64_t hi, uint64_t& out) {
  if (!j.is_number_unsigned() || j.get<uint64_t>() > hi) {
    return Status::InvalidArgument(std::string("\"") + key + "\" must be an integer from 0 to " +
                                   std::to_string(hi));
  }
  out = j.get<uint64_t>();
  return Status();
}

// Fields missing from the object keep the value `g` already has. A failure can leave `g` half
// changed, which does no harm here because it belongs to the copy that LoadBuildConfig drops.
Status ReadGenerator(const Json& j, const std::string& file, IndexGenerator& g) {
  if (!j.is_object()) {
    return Status::InvalidArgument("\"indexes\": \"" + file + "\" must be an object");
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string* target = nullptr;
    if (it.key() == "generator")
      target = &g.name;
    else if (it.key() == "attributes")
      target = &g.attributeNames;
    else if (it.key() == "parameter")
      target = &g.parameter;
    // A null target means an unknown field name, so misspellings are reported instead of being
    // ignored.
    if (target == nullptr || !it->is_string()) {
      return Status::InvalidArgument("\"indexes\": \"" + file + "\": \"" + it.key() +
                                     "\" is not a text field of generator, attributes, parameter");
    }
    *target = it->get<std::string>();
  }
  return Status();
}

// Runs outside the try block of LoadBuildConfig, so each value's type is tested before get, which
// would throw on a mismatch. A new key needs the same test. Rules that involve more than the one
// value belong in ValidateBuildConfig.
Status ApplyKey(const std::string& key, const Json& v, BuildConfig& c) {
  uint64_t n = 0;
  if (key == "codePage") {
    VN_RETURN_IF_FAILED(ReadUint(v, "codePage", UINT32_MAX, n));
    c.codePage = static_cast<uint32_t>(n);
  } else if (key == "dataStamp") {
    VN_RETURN_IF_FAILED(ReadUint(v, "dataStamp", UINT32_MAX, n));
    c.dataStamp = static_cast<uint32_t>(n);
  } else if (key == "indexes") {
    if (!v.is_object()) {
      return Status::InvalidArgument("\"indexes\" must be an object");
    }
    using Query::FileName;
    using Query::IndexFile;
    // The keys are the index file names themselves, and the pointers lead into `c`, so
    // ReadGenerator fills the matching field directly.
    const std::map<std::string, IndexGenerator*> files = {
        {FileName(IndexFile::kHanziSuffixIndex), &c.hanzi},
        {FileName(IndexFile::kPinyinSuffixIndex), &c.pinyin},
        {FileName(IndexFile::kEnglishSuffixIndex), &c.english},
        {FileName(IndexFile::kTelephoneSuffixIndex), &c.telephone},
        {FileName(IndexFile::kAreaPinyinSuffixIndex), &c.areaPinyin},
        {FileName(IndexFile::kFullPinyinSuffixIndex), &c.fullPinyin},
        {FileName(IndexFile::kAreaFullPinyinSuffixIndex), &c.areaFullPinyin},
        {FileName(IndexFile::kAreaHanziSuffixIndex), &c.areaHanzi},
        {FileName(IndexFile::kAreaEnglishSuffixIndex), &c.areaEnglish}};
    for (auto it = v.begin(); it != v.end(); ++it) {
      auto f = files.find(it.key());
      if (f == files.end()) {
        return Status::InvalidArgument("\"indexes\": unknown index \"" + it.key() + "\"");
      }
      VN_RETURN_IF_FAILED(ReadGenerator(*it, it.key(), *f->second));
    }
  } else if (key == "categories") {
    if (!v.is_object()) {
      return Status::InvalidArgument("\"categories\" must be an object of code prefix: category");
    }
    // The given rules replace the built-in ones instead of adding to them: with {"P1": 4} alone, a
    // code such as "P200" no longer has a category.
    c.categoryRules.clear();
    for (auto it = v.begin(); it != v.end(); ++it) {
      VN_RETURN_IF_FAILED(ReadUint(*it, "categories", kCategoryCount - 1, n));
      c.categoryRules[it.key()] = static_cast<uint32_t>(n);
    }
  } else if (key == "categoryNames") {
    if (!v.is_object()) {
      return Status::InvalidArgument("\"categoryNames\" must be an object of category: name");
    }
    c.categoryNames.clear();
    for (auto it = v.begin(); it != v.end(); ++it) {
      char* end = nullptr;
      unsigned long cat = std::strtoul(it.key().c_str(), &end, 10);
      // An empty key has to be tested by itself, since strtoul gives 0 for it and stops at its end
      // just as for a valid number. "12x" is caught by the character left at `end`, and "-1" wraps
      // to a huge value that fails the range test.
      if (it.key().empty() || *end != '\0' || cat >= kCategoryCount || !it->is_string()) {
        return Status::InvalidArgument("\"categoryNames\": \"" + it.key() +
                                       "\" must be a category 0 to 36 with a text");
      }
      c.categoryNames[static_cast<uint32_t>(cat)] = it->get<std::string>();
    }
  } else if (key == "roadCode" || key == "crossroadCode") {
    if (!v.is_string()) {
      return Status::InvalidArgument("\"" + key + "\" must be a text");
    }
    (key == "roadCode" ? c.roadCode : c.crossroadCode) = v.get<std::string>();
  } else if (key == "areaCodes") {
    // The size is settled first, so the loop below can index the array without going past its end.
    if (!v.is_array() || v.size() != kAreaLevelCount) {
      return Status::InvalidArgument("\"areaCodes\" must be an array of three category codes");
    }
    for (uint32_t i = 0; i < kAreaLevelCount; ++i) {
      if (!v[i].is_string()) {
        return Status::InvalidArgument("\"areaCodes\" must be an array of three category codes");
      }
      c.areaCodes[i] = v[i].get<std::string>();
    }
  } else if (key == "sectionLevel") {
    // ReadUint cannot serve here because -1 is a permitted value.
    if (!v.is_number_integer() || v.get<int64_t>() < -1 || v.get<int64_t>() > 2) {
      return Status::InvalidArgument("\"sectionLevel\" must be -1, 0, 1 or 2");
    }
    c.sectionLevel = static_cast<int32_t>(v.get<int64_t>());
  } else if (key == "keyDepth") {
    // A depth of 0 passes this check and is refused later by ValidateBuildConfig.
    VN_RETURN_IF_FAILED(ReadUint(v, "keyDepth", kMaxKeyDepth, n));
    c.keyDepth = static_cast<uint32_t>(n);
  } else if (key == "minKeyCount") {
    VN_RETURN_IF_FAILED(ReadUint(v, "minKeyCount", UINT32_MAX, n));
    c.minKeyCount = static_cast<uint32_t>(n);
  } else if (key == "padDepth") {
    VN_RETURN_IF_FAILED(ReadUint(v, "padDepth", 16, n));
    c.padDepth = static_cast<uint32_t>(n);
  } else if (key == "padThreshold") {
    VN_RETURN_IF_FAILED(ReadUint(v, "padThreshold", UINT32_MAX, n));
    c.padThreshold = static_cast<uint32_t>(n);
  } else if (key == "nameTexts") {
    if (!v.is_boolean()) {
      return Status::InvalidArgument("\"nameTexts\" must be true or false");
    }
    c.nameTexts = v.get<bool>();
  } else if (key == "pageMinima") {
    if (!v.is_boolean()) {
      return Status::InvalidArgument("\"pageMinima\" must be true or false");
    }
    c.pageMinima = v.get<bool>();
  } else if (key == "rangeKeys") {
    if (!v.is_boolean()) {
      return Status::InvalidArgument("\"rangeKeys\" must be true or false");
    }
    c.rangeKeys = v.get<bool>();
  } else if (key == "hanziNext") {
    if (!v.is_boolean()) {
      return Status::InvalidArgument("\"hanziNext\" must be true or false");
    }
    c.hanziNext = v.get<bool>();
  } else if (key == "hanziNextThreshold") {
    VN_RETURN_IF_FAILED(ReadUint(v, "hanziNextThreshold", UINT32_MAX, n));
    if (n < 1) return Status::InvalidArgument("\"hanziNextThreshold\" must be at least 1");
    c.hanziNextThreshold = static_cast<uint32_t>(n);
  } else if (key == "hanziAreaNextThreshold") {
    // Unlike hanziNextThreshold, 0 is accepted here.
    VN_RETURN_IF_FAILED(ReadUint(v, "hanziAreaNextThreshold", UINT32_MAX, n));
    c.hanziAreaNextThreshold = static_cast<uint32_t>(n);
  } else if (key == "hanziNextLength") {
    VN_RETURN_IF_FAILED(ReadUint(v, "hanziNextLength", 8, n));
    if (n < 1) return Status::InvalidArgument("\"hanziNextLength\" must be 1 to 8");
    c.hanziNextLength = static_cast<uint32_t>(n);
  } else if (key == "deriveEnglish") {
    if (!v.is_boolean()) {
      return Status::InvalidArgument("\"deriveEnglish\" must be true or false");
    }
    c.deriveEnglish = v.get<bool>();
  } else {
    return Status::InvalidArgument("unknown key \"" + key + "\"");
  }
  return Status();
}

}  // namespace

// One rule for each leading digit, "P1" to "P9", giving the digit as the category.
BuildConfig::BuildConfig() {
  for (uint32_t d = 1; d <= 9; ++d) {
    categoryRules["P" + std::to_string(d)] = d;
  }
  // Overrides "P8" for this one code because CategoryOfCode tries longer prefixes first: "P899"
  // gives 35, while "P812" still gives 8.
  categoryRules["P899"] = 35;
}

// Returns the first violation found. It repeats some limits that ApplyKey enforces, so a
// configuration filled in by code is held to them too.
Status ValidateBuildConfig(const BuildConfig& c) {
  if (!IsCodePageSupported(c.codePage)) {
    return Status::InvalidArgument("code page " + std::to_string(c.codePage) + " is not supported");
  }
  for (const auto& rule : c.categoryRules) {
    // The empty test must come first, as the next one reads the first character.
    if (rule.first.empty() || rule.first[0] != 'P' || rule.first.size() > 4) {
      return Status::InvalidArgument("category rule \"" + rule.first +
                                     "\" must be \"P\" and up to three digits");
    }
    // The telephone, crossroad and road categories are reserved, so no code prefix may lead to
    // them.
    if (rule.second == kTelephoneCategory || rule.second == kCrossroadCategory ||
        rule.second == kRoadCategory || rule.second >= kCategoryCount) {
      return Status::InvalidArgument("category rule \"" + rule.first + "\" gives category " +
                                     std::to_string(rule.second) +
                                     "; points of interest use 1 to 31 and 34 to 36");
    }
  }
  std::set<std::string> names;
  // Checks the names in effect, fallbacks included, so naming category 5 "Road" is refused unless
  // the road category is renamed as well. The limit of 63 counts bytes, not characters.
  for (uint32_t k = 0; k < kCategoryCount; ++k) {
    std::string name = CategoryName(c, k);
    if (name.empty() || name.size() > 63 || !names.insert(name).second) {
      return Status::InvalidArgument("category name \"" + name + "\" of category " +
                                     std::to_string(k) + " is empty, too long or repeated");
    }
  }
  if (!IsCategoryCode(c.roadCode) || !IsCategoryCode(c.crossroadCode)) {
    return Status::InvalidArgument(
        "\"roadCode\" and \"crossroadCode\" must be \"P\" and three digits");
  }
  for (const std::string& code : c.areaCodes) {
    if (!IsCategoryCode(code)) {
      return Status::InvalidArgument("\"areaCodes\" must be \"P\" and three digits each");
    }
  }
  if (c.keyDepth < 1 || c.keyDepth > kMaxKeyDepth || c.minKeyCount < 1) {
    return Status::InvalidArgument("\"keyDepth\" must be 1 to 16 and \"minKeyCount\" at least 1");
  }
  return Status();
}

// Keys absent from the file keep the values `config` came in with. On failure `config` is
// unchanged, since the work is done on a copy.
Status LoadBuildConfig(const std::string& path, BuildConfig& config) {
  std::string text;
  const Status read = ReadBoundedFile(path, kMaxConfigBytes, text);
  // Only a missing file gets its own message; other read failures are passed on as they are.
  if (read.code() == StatusCode::kNotFound) {
    return Status::NotFound("cannot open the configuration file").In(path);
  }
  VN_RETURN_IF_FAILED(read);
  Json j;
  // Json::parse reports bad syntax by throwing; the exception becomes a status here so that
  // callers have one kind of error to handle.
  try {
    j = Json::parse(text);
  } catch (const Json::exception& e) {
    return Status::Corrupt(std::string("not valid JSON: ") + e.what()).In(path);
  }
  if (!j.is_object()) {
    return Status::InvalidArgument("the configuration must be a JSON object").In(path);
  }
  BuildConfig c = config;
  for (auto it = j.begin(); it != j.end(); ++it) {
    VN_RETURN_IF_FAILED(ApplyKey(it.key(), *it, c).In(path));
  }
  VN_RETURN_IF_FAILED(ValidateBuildConfig(c).In(path));
  config = c;
  return Status();
}

// Shortens the code from the end until a rule matches, so the longest prefix wins: "P123" is
// looked up as "P123", "P12", "P1", then "P". An empty code, or one without a match, returns false
// and leaves `category` untouched.
bool CategoryOfCode(const BuildConfig& config, const std::string& code, uint32_t& category) {
  for (size_t len = code.size(); len > 0; --len) {
    auto it = config.categoryRules.find(code.substr(0, len));
    if (it != config.categoryRules.end()) {
      category = it->second;
      return true;
    }
  }
  return false;
}

// A configured generator counts only if it has a name; attributes or a parameter given without one
// are ignored. Otherwise the hanzi generator is adapted: its name loses the short-name part, and
// its attributes are cut at the first '|', so "a|b" becomes "a". Without a '|', find returns npos
// and substr keeps the whole text.
IndexGenerator AreaHanziGenerator(const BuildConfig& config) {
  if (!config.areaHanzi.name.empty()) return config.areaHanzi;
  IndexGenerator g = config.hanzi;
  const std::string shortName = "-with-short-name";
  const size_t at = g.name.find(shortName);
  if (at != std::string::npos) {
    g.name.erase(at, shortName.size());
    g.attributeNames = g.attributeNames.substr(0, g.attributeNames.find('|'));
  }
  return g;
}

// The name decides here too, but the English generator is taken over unchanged.
IndexGenerator AreaEnglishGenerator(const BuildConfig& config) {
  return config.areaEnglish.name.empty() ? config.english : config.areaEnglish;
}

// A configured name comes first, even an empty one, which ValidateBuildConfig then refuses. The
// numbered fallback, such as "Category 5", keeps unnamed categories distinct from each other.
std::string CategoryName(const BuildConfig& config, uint32_t c) {
  auto it = config.categoryNames.find(c);
  if (it != config.categoryNames.end()) return it->second;
  if (c == kTelephoneCategory) return "Telephone";
  if (c == kCrossroadCategory) return "Crossroad";
  if (c == kRoadCategory) return "Road";
  return "Category " + std::to_string(c);
}

}  // namespace Indexer
