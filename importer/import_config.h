// The import configuration: how `vnsearch import` reads an OpenStreetMap
// file into a builder source (docs/importing-osm.md). A JSON object; the
// two shipped ones (configs/china.json, configs/generic.json) are compiled
// in, and a file given with --config replaces the chosen default key by
// key.
#ifndef VN_IMPORTER_IMPORT_CONFIG_H_
#define VN_IMPORTER_IMPORT_CONFIG_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/status.h"

namespace Importer {

struct ImportConfig {
  // The map data's code page, written into the build configuration.
  uint32_t codePage = 936;
  // OSM admin_level value -> area level 0, 1 or 2; other values are left
  // out with a note.
  std::map<std::string, int32_t> areaLevels;
  // Tags whose value, a whole number of 1 .. 2147483647, is an area's code;
  // the first one present wins. Without one: kDerivedCodeBase + relation id.
  std::vector<std::string> codeTags;
  // The first non-empty tag of each list gives the text.
  std::vector<std::string> nameTags;
  std::vector<std::string> englishTags;
  std::vector<std::string> phoneTags;
  // The full address tag; without it the parts, joined by the separator.
  std::string fullAddressTag;
  std::vector<std::string> addressTags;
  std::string addressSeparator;
  // highway=* values that are no road.
  std::vector<std::string> roadExcluded;
  // Keys looked up for a category, in this order; for each, "key=value"
  // first, then "key" alone (any value).
  std::vector<std::string> categoryKeys;
  std::map<std::string, std::string> categories;  // "amenity=cafe" -> "P103"
  // Written with codePage as the build configuration (docs/index-set.md).
  std::string buildConfigJson = "{}";
};

// Codes of areas whose tags give none: this plus the relation id, so that
// they keep apart from national division codes and stay the same between
// imports of one file.
constexpr int64_t kDerivedCodeBase = 1000000000;

// The names of the compiled-in configurations: "china", "generic".
std::vector<std::string> DefaultConfigNames();

// The compiled-in configuration `name`; kInvalidArgument for another name.
VnBase::Status DefaultImportConfig(const std::string& name, ImportConfig& config);

// Reads JSON `text` over `config` (every key it gives replaces that key);
// kInvalidArgument naming `origin` for bad JSON, an unknown key, a value of
// the wrong type or out of range.
VnBase::Status ParseImportConfig(const std::string& text, const std::string& origin,
                                 ImportConfig& config);

// ParseImportConfig of the file at `path`.
VnBase::Status LoadImportConfig(const std::string& path, ImportConfig& config);

// The category code of an object whose tag `key` has `value`, empty when
// none of categoryKeys gives one; `lookup(key)` answers a tag's value or
// null.
template <typename Lookup>
std::string CategoryOf(const ImportConfig& config, Lookup&& lookup) {
  for (const std::string& key : config.categoryKeys) {
    const char* value = lookup(key.c_str());
    if (value == nullptr) continue;
    auto exact = config.categories.find(key + "=" + value);
    if (exact != config.categories.end()) return exact->second;
    auto any = config.categories.find(key);
    if (any != config.categories.end()) return any->second;
  }
  return "";
}

// The first non-empty value of `tags`, or "".
template <typename Lookup>
std::string FirstTag(const std::vector<std::string>& tags, Lookup&& lookup) {
  for (const std::string& key : tags) {
    const char* value = lookup(key.c_str());
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

// The address: the full address tag, else the parts present, joined.
template <typename Lookup>
std::string AddressOf(const ImportConfig& config, Lookup&& lookup) {
  if (!config.fullAddressTag.empty()) {
    const char* full = lookup(config.fullAddressTag.c_str());
    if (full != nullptr && *full != '\0') return full;
  }
  std::string address;
  for (const std::string& key : config.addressTags) {
    const char* value = lookup(key.c_str());
    if (value == nullptr || *value == '\0') continue;
    if (!address.empty()) address += config.addressSeparator;
    address += value;
  }
  return address;
}

}  // namespace Importer

#endif  // VN_IMPORTER_IMPORT_CONFIG_H_
