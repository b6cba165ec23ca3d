/*
 * Turns JSON text into an ImportConfig and refuses values the importer could not use. A base
 * configuration comes from the compiled-in texts, and a file can then be read over it by the same
 * parser, so both pass the same checks. The parser goes through the object's keys, hands each
 * value to the check for its shape, and tests the rules between keys once everything is merged.
 * Values are gathered aside first, so a failed call leaves the caller's configuration as it was.
 */
#include "importer/import_config.h"

#include <set>

#include <nlohmann/json.hpp>

#include "importer/default_configs.h"
#include "mapdata/bounded_file.h"

namespace Importer {
namespace {

using Json = nlohmann::json;

// 16 * 1048576 = 16777216 bytes, the limit LoadImportConfig hands to ReadBoundedFile.
constexpr uint64_t kMaxConfigBytes = 16u << 20;

VnBase::Status Bad(const std::string& origin, const std::string& what) {
  return VnBase::Status::InvalidArgument(origin + ": " + what);
}

// False at the first item that is no string, with `out` untouched. An empty array is accepted and
// empties the list.
bool ReadStrings(const Json& value, std::vector<std::string>& out) {
  if (!value.is_array()) return false;
  std::vector<std::string> strings;
  for (const Json& item : value) {
    if (!item.is_string()) return false;
    strings.push_back(item.get<std::string>());
  }
  out = std::move(strings);
  return true;
}

VnBase::Status ReadAreaLevels(const Json& value, const std::string& origin,
                              std::map<std::string, int32_t>& out) {
  if (!value.is_object()) return Bad(origin, "\"areaLevels\" must be an object");
  std::map<std::string, int32_t> levels;
  for (auto it = value.begin(); it != value.end(); ++it) {
    // The range is tested on 64 bits before the value is narrowed: 4294967297 would otherwise
    // become 1 as an int32_t and pass. A value written 1.0 is refused too, being a float to the
    // JSON library.
    if (!it.value().is_number_integer() || it.value().get<int64_t>() < 0 ||
        it.value().get<int64_t>() > 2) {
      return Bad(origin, "\"areaLevels\": admin_level " + it.key() + " must map to 0, 1 or 2");
    }
    levels[it.key()] = it.value().get<int32_t>();
  }
  out = std::move(levels);
  return VnBase::Status::Ok();
}

// The size test comes first, so the loop may index up to 3: "P103" passes, "P10" and "p103" do
// not.
bool IsCategoryCode(const std::string& code) {
  if (code.size() != 4 || code[0] != 'P') return false;
  for (size_t i = 1; i < 4; ++i)
    if (code[i] < '0' || code[i] > '9') return false;
  return true;
}

VnBase::Status ReadCategories(const Json& value, const std::string& origin,
                              std::map<std::string, std::string>& out) {
  if (!value.is_object()) return Bad(origin, "\"categories\" must be an object");
  std::map<std::string, std::string> table;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!it.value().is_string() || !IsCategoryCode(it.value().get<std::string>())) {
      return Bad(origin, "\"categories\": \"" + it.key() +
                             "\" must map to a category code, \"P\" and three digits");
    }
    // A key needs a tag before its '=': "" and "=cafe" are refused, "amenity" and "amenity=cafe"
    // go on.
    if (it.key().empty() || it.key()[0] == '=') {
      return Bad(origin, "\"categories\": a key must be \"tag\" or \"tag=value\"");
    }
    table[it.key()] = it.value().get<std::string>();
  }
  out = std::move(table);
  return VnBase::Status::Ok();
}

// Every table key names a key of categoryKeys: another one would never be
// looked up.
VnBase::Status CheckCategoryKeys(const ImportConfig& config, const std::string& origin) {
  const std::set<std::string> keys(config.categoryKeys.begin(), config.categoryKeys.end());
  for (const auto& entry : config.categories) {
    // "amenity=cafe" gives "amenity"; in a key without '=' find answers npos and substr takes the
    // whole text.
    const std::string key = entry.first.substr(0, entry.first.find('='));
    if (keys.count(key) == 0) {
      return Bad(origin, "\"categories\": \"" + entry.first + "\": tag \"" + key +
                             "\" is not in \"categoryKeys\"");
    }
  }
  return VnBase::Status::Ok();
}

}  // namespace

std::vector<std::string> DefaultConfigNames() { return {"china", "generic"}; }

VnBase::Status DefaultImportConfig(const std::string& name, ImportConfig& config) {
  ImportConfig made;
  VnBase::Status s = ParseImportConfig(kGenericConfigJson, "generic.json", made);
  if (s.ok() && name == "china") s = ParseImportConfig(kChinaConfigJson, "china.json", made);
  if (!s.ok()) return s;
  if (name != "china" && name != "generic") {
    return VnBase::Status::InvalidArgument("no configuration \"" + name + "\" (china or generic)");
  }
  config = std::move(made);
  return VnBase::Status::Ok();
}

VnBase::Status ParseImportConfig(const std::string& text, const std::string& origin,
                                 ImportConfig& config) {
  // With exceptions switched off, a syntax error comes back as a discarded value, tested next, and
  // does not throw.
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) return Bad(origin, "not valid JSON");
  if (!root.is_object()) return Bad(origin, "must be a JSON object");
  ImportConfig c = config;
  struct StringList {
    const char* key;
    std::vector<std::string>* out;
  };
  // The pointers lead into the copy `c`, not into `config`, so a list read before a later key
  // fails never reaches the caller.
  const StringList lists[] = {
      {"codeTags", &c.codeTags},         {"nameTags", &c.nameTags},
      {"englishTags", &c.englishTags},   {"phoneTags", &c.phoneTags},
      {"addressTags", &c.addressTags},   {"roadExcluded", &c.roadExcluded},
      {"categoryKeys", &c.categoryKeys},
  };
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& key = it.key();
    const Json& value = it.value();
    bool listed = false;
    for (const StringList& list : lists) {
      if (key != list.key) continue;
      listed = true;
      if (!ReadStrings(value, *list.out)) return Bad(origin, "\"" + key + "\" must be texts");
    }
    if (listed) continue;
    if (key == "codePage") {
      if (!value.is_number_integer()) return Bad(origin, "\"codePage\" must be a number");
      const int64_t page = value.get<int64_t>();
      if (page != 936 && page != 54936 && page != 65001 && page != 1252) {
        return Bad(origin, "\"codePage\" must be 936, 54936, 65001 or 1252");
      }
      c.codePage = static_cast<uint32_t>(page);
    } else if (key == "areaLevels") {
      // The map is replaced whole, not merged: a file giving only {"6": 1} loses the other levels
      // of the base. The same holds for "categories" and "build".
      VN_RETURN_IF_FAILED(ReadAreaLevels(value, origin, c.areaLevels));
    } else if (key == "fullAddressTag" || key == "addressSeparator") {
      if (!value.is_string()) return Bad(origin, "\"" + key + "\" must be a text");
      (key == "fullAddressTag" ? c.fullAddressTag : c.addressSeparator) = value.get<std::string>();
    } else if (key == "categories") {
      VN_RETURN_IF_FAILED(ReadCategories(value, origin, c.categories));
    } else if (key == "build") {
      if (!value.is_object()) return Bad(origin, "\"build\" must be an object");
      // BuildConfigText copies the "build" keys over its own codePage, so one given here would
      // override the value checked above.
      if (value.contains("codePage")) {
        return Bad(origin, "\"build\": the code page is the configuration's \"codePage\"");
      }
      c.buildConfigJson = value.dump();
    } else {
      return Bad(origin, "unknown key \"" + key + "\"");
    }
  }
  // Both checks look at the merged result, not at the text alone. A file that only shortens
  // "categoryKeys" therefore fails when a category it inherits still names a tag it dropped.
  if (c.nameTags.empty()) return Bad(origin, "\"nameTags\" must name at least one tag");
  VN_RETURN_IF_FAILED(CheckCategoryKeys(c, origin));
  config = std::move(c);
  return VnBase::Status::Ok();
}

VnBase::Status LoadImportConfig(const std::string& path, ImportConfig& config) {
  std::string text;
  VN_RETURN_IF_FAILED(Indexer::ReadBoundedFile(path, kMaxConfigBytes, text));
  return ParseImportConfig(text, path, config);
}

}  // namespace Importer
