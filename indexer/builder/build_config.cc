#include "indexer/builder/build_config.h"

#include <cctype>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "indexset/index_set_manifest.h"
#include "mapdata/bounded_file.h"
#include "platform/code_page.h"

namespace Indexer {
namespace {

using Json = nlohmann::json;

bool IsCategoryCode(const std::string& s) {
  return s.size() == 4 && s[0] == 'P' && std::isdigit((unsigned char)s[1]) &&
         std::isdigit((unsigned char)s[2]) && std::isdigit((unsigned char)s[3]);
}

bool ReadUint(const Json& j, const char* key, uint64_t hi, uint64_t& out, std::string& error) {
  if (!j.is_number_unsigned() || j.get<uint64_t>() > hi) {
    error = std::string("\"") + key + "\" must be an integer from 0 to " + std::to_string(hi);
    return false;
  }
  out = j.get<uint64_t>();
  return true;
}

bool ReadGenerator(const Json& j, const std::string& file, IndexGenerator& g, std::string& error) {
  if (!j.is_object()) {
    error = "\"indexes\": \"" + file + "\" must be an object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string* target = nullptr;
    if (it.key() == "generator")
      target = &g.name;
    else if (it.key() == "attributes")
      target = &g.attributeNames;
    else if (it.key() == "parameter")
      target = &g.parameter;
    if (target == nullptr || !it->is_string()) {
      error = "\"indexes\": \"" + file + "\": \"" + it.key() +
              "\" is not a text field of generator, attributes, parameter";
      return false;
    }
    *target = it->get<std::string>();
  }
  return true;
}

bool ApplyKey(const std::string& key, const Json& v, BuildConfig& c, std::string& error) {
  uint64_t n = 0;
  if (key == "codePage") {
    if (!ReadUint(v, "codePage", UINT32_MAX, n, error)) return false;
    c.codePage = static_cast<uint32_t>(n);
  } else if (key == "dataStamp") {
    if (!ReadUint(v, "dataStamp", UINT32_MAX, n, error)) return false;
    c.dataStamp = static_cast<uint32_t>(n);
  } else if (key == "indexes") {
    if (!v.is_object()) {
      error = "\"indexes\" must be an object";
      return false;
    }
    using Query::FileName;
    using Query::IndexFile;
    const std::map<std::string, IndexGenerator*> files = {
        {FileName(IndexFile::kHanziSuffixIndex), &c.hanzi},
        {FileName(IndexFile::kPinyinSuffixIndex), &c.pinyin},
        {FileName(IndexFile::kEnglishSuffixIndex), &c.english},
        {FileName(IndexFile::kTelephoneSuffixIndex), &c.telephone},
        {FileName(IndexFile::kAreaPinyinSuffixIndex), &c.areaPinyin},
        {FileName(IndexFile::kFullPinyinSuffixIndex), &c.fullPinyin},
        {FileName(IndexFile::kAreaFullPinyinSuffixIndex), &c.areaFullPinyin}};
    for (auto it = v.begin(); it != v.end(); ++it) {
      auto f = files.find(it.key());
      if (f == files.end()) {
        error = "\"indexes\": unknown index \"" + it.key() + "\"";
        return false;
      }
      if (!ReadGenerator(*it, it.key(), *f->second, error)) return false;
    }
  } else if (key == "categories") {
    if (!v.is_object()) {
      error = "\"categories\" must be an object of code prefix: category";
      return false;
    }
    c.categoryRules.clear();
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!ReadUint(*it, "categories", kCategoryCount - 1, n, error)) {
        return false;
      }
      c.categoryRules[it.key()] = static_cast<uint32_t>(n);
    }
  } else if (key == "categoryNames") {
    if (!v.is_object()) {
      error = "\"categoryNames\" must be an object of category: name";
      return false;
    }
    c.categoryNames.clear();
    for (auto it = v.begin(); it != v.end(); ++it) {
      char* end = nullptr;
      unsigned long cat = std::strtoul(it.key().c_str(), &end, 10);
      if (it.key().empty() || *end != '\0' || cat >= kCategoryCount || !it->is_string()) {
        error = "\"categoryNames\": \"" + it.key() + "\" must be a category 0 to 36 with a text";
        return false;
      }
      c.categoryNames[static_cast<uint32_t>(cat)] = it->get<std::string>();
    }
  } else if (key == "roadCode" || key == "crossroadCode") {
    if (!v.is_string()) {
      error = "\"" + key + "\" must be a text";
      return false;
    }
    (key == "roadCode" ? c.roadCode : c.crossroadCode) = v.get<std::string>();
  } else if (key == "areaCodes") {
    if (!v.is_array() || v.size() != kAreaLevelCount) {
      error = "\"areaCodes\" must be an array of three category codes";
      return false;
    }
    for (uint32_t i = 0; i < kAreaLevelCount; ++i) {
      if (!v[i].is_string()) {
        error = "\"areaCodes\" must be an array of three category codes";
        return false;
      }
      c.areaCodes[i] = v[i].get<std::string>();
    }
  } else if (key == "sectionLevel") {
    if (!v.is_number_integer() || v.get<int64_t>() < -1 || v.get<int64_t>() > 2) {
      error = "\"sectionLevel\" must be -1, 0, 1 or 2";
      return false;
    }
    c.sectionLevel = static_cast<int32_t>(v.get<int64_t>());
  } else if (key == "keyDepth") {
    if (!ReadUint(v, "keyDepth", kMaxKeyDepth, n, error)) return false;
    c.keyDepth = static_cast<uint32_t>(n);
  } else if (key == "minKeyCount") {
    if (!ReadUint(v, "minKeyCount", UINT32_MAX, n, error)) return false;
    c.minKeyCount = static_cast<uint32_t>(n);
  } else if (key == "padDepth") {
    if (!ReadUint(v, "padDepth", 16, n, error)) return false;
    c.padDepth = static_cast<uint32_t>(n);
  } else if (key == "nameTexts") {
    if (!v.is_boolean()) {
      error = "\"nameTexts\" must be true or false";
      return false;
    }
    c.nameTexts = v.get<bool>();
  } else if (key == "deriveEnglish") {
    if (!v.is_boolean()) {
      error = "\"deriveEnglish\" must be true or false";
      return false;
    }
    c.deriveEnglish = v.get<bool>();
  } else {
    error = "unknown key \"" + key + "\"";
    return false;
  }
  return true;
}

}  // namespace

BuildConfig::BuildConfig() {
  for (uint32_t d = 1; d <= 9; ++d) {
    categoryRules["P" + std::to_string(d)] = d;
  }
  categoryRules["P899"] = 35;
}

bool ValidateBuildConfig(const BuildConfig& c, std::string& error) {
  if (!IsCodePageSupported(c.codePage)) {
    error = "code page " + std::to_string(c.codePage) + " is not supported";
    return false;
  }
  for (const auto& rule : c.categoryRules) {
    if (rule.first.empty() || rule.first[0] != 'P' || rule.first.size() > 4) {
      error = "category rule \"" + rule.first + "\" must be \"P\" and up to three digits";
      return false;
    }
    if (rule.second == kTelephoneCategory || rule.second == kCrossroadCategory ||
        rule.second == kRoadCategory || rule.second >= kCategoryCount) {
      error = "category rule \"" + rule.first + "\" gives category " + std::to_string(rule.second) +
              "; points of interest use 1 to 31 and 34 to 36";
      return false;
    }
  }
  std::set<std::string> names;
  for (uint32_t k = 0; k < kCategoryCount; ++k) {
    std::string name = CategoryName(c, k);
    if (name.empty() || name.size() > 63 || !names.insert(name).second) {
      error = "category name \"" + name + "\" of category " + std::to_string(k) +
              " is empty, too long or repeated";
      return false;
    }
  }
  if (!IsCategoryCode(c.roadCode) || !IsCategoryCode(c.crossroadCode)) {
    error = "\"roadCode\" and \"crossroadCode\" must be \"P\" and three digits";
    return false;
  }
  for (const std::string& code : c.areaCodes) {
    if (!IsCategoryCode(code)) {
      error = "\"areaCodes\" must be \"P\" and three digits each";
      return false;
    }
  }
  if (c.keyDepth < 1 || c.keyDepth > kMaxKeyDepth || c.minKeyCount < 1) {
    error = "\"keyDepth\" must be 1 to 16 and \"minKeyCount\" at least 1";
    return false;
  }
  return true;
}

bool LoadBuildConfig(const std::string& path, BuildConfig& config, std::string& error) {
  std::string text;
  uint64_t size = 0;
  const FileReadFault fault = ReadBoundedFile(path, kMaxConfigBytes, text, size);
  if (fault == FileReadFault::kMissing) {
    error = path + ": cannot open the configuration file";
    return false;
  }
  if (fault != FileReadFault::kNone) {
    error = path + ": " + DescribeFileReadFault(fault, size, kMaxConfigBytes);
    return false;
  }
  Json j;
  try {
    j = Json::parse(text);
  } catch (const Json::exception& e) {
    error = path + ": not valid JSON: " + e.what();
    return false;
  }
  if (!j.is_object()) {
    error = path + ": the configuration must be a JSON object";
    return false;
  }
  BuildConfig c = config;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!ApplyKey(it.key(), *it, c, error)) {
      error = path + ": " + error;
      return false;
    }
  }
  if (!ValidateBuildConfig(c, error)) {
    error = path + ": " + error;
    return false;
  }
  config = c;
  return true;
}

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

std::string CategoryName(const BuildConfig& config, uint32_t c) {
  auto it = config.categoryNames.find(c);
  if (it != config.categoryNames.end()) return it->second;
  if (c == kTelephoneCategory) return "Telephone";
  if (c == kCrossroadCategory) return "Crossroad";
  if (c == kRoadCategory) return "Road";
  return "Category " + std::to_string(c);
}

}  // namespace Indexer
