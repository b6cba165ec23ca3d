// The import configuration: the shipped ones, the faults a file is refused
// for, and the rules that read texts and categories from tags.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "importer/import_config.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

namespace {

using Importer::ImportConfig;

// The level maps go from the text of an admin_level to an area level of 0 to 2. The two
// configurations disagree on which values count: "6" is level 2 for china but level 1 for generic,
// and "5" and "8" are each mapped by only one of them.
TEST(ImportConfig, ShippedConfigurationsDifferInWhatChinaNeeds) {
  ImportConfig china, generic;
  ASSERT_TRUE(Importer::DefaultImportConfig("china", china).ok());
  ASSERT_TRUE(Importer::DefaultImportConfig("generic", generic).ok());
  EXPECT_EQ(936u, china.codePage);
  EXPECT_EQ(65001u, generic.codePage);
  EXPECT_EQ((std::map<std::string, int32_t>{{"4", 0}, {"5", 1}, {"6", 2}}), china.areaLevels);
  EXPECT_EQ((std::map<std::string, int32_t>{{"4", 0}, {"6", 1}, {"8", 2}}), generic.areaLevels);
  EXPECT_EQ(std::vector<std::string>{"china_admin_code"}, china.codeTags);
  // China's is read over the generic one: the tag table is shared.
  EXPECT_EQ(generic.categories, china.categories);
  EXPECT_FALSE(generic.categories.empty());
  // An unknown name must give a failed status. The variable is only a place for the output here
  // and is not read again.
  EXPECT_FALSE(Importer::DefaultImportConfig("mars", china).ok());
}

TEST(ImportConfig, FilesAreReadOverTheDefaults) {
  vntest::TempDir dir;
  // Only two keys are given. The tag list in the file replaces the earlier list instead of adding
  // to it, so "ref" is the sole name tag afterwards.
  ASSERT_TRUE(vntest::WriteFile(dir.File("c.json"), R"({"codePage": 1252, "nameTags": ["ref"]})"));
  ImportConfig c;
  ASSERT_TRUE(Importer::DefaultImportConfig("generic", c).ok());
  // Copied before the load, because LoadImportConfig writes into the same object.
  const auto categories = c.categories;
  ASSERT_TRUE(Importer::LoadImportConfig(dir.File("c.json"), c).ok());
  EXPECT_EQ(1252u, c.codePage);
  EXPECT_EQ(std::vector<std::string>{"ref"}, c.nameTags);
  EXPECT_EQ(categories, c.categories) << "a key not given keeps its value";
  const VnBase::Status missing = Importer::LoadImportConfig(dir.File("none.json"), c);
  EXPECT_NE(std::string::npos, missing.ToString().find("none.json")) << missing.ToString();
}

// Each text has one fault, and its reason is searched for as a part of the message. The baker row
// has a well-formed category code and is refused only because its key is not among the category
// keys. The string "my.json" is just the label put before the message; the text itself is passed
// directly.
TEST(ImportConfig, FaultyConfigurationsAreRefusedWithTheirReason) {
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {"[1]", "must be a JSON object"},
      {"{", "not valid JSON"},
      {R"({"colour": 1})", "unknown key \"colour\""},
      {R"({"codePage": 437})", "\"codePage\" must be 936, 54936, 65001 or 1252"},
      {R"({"areaLevels": {"4": 3}})", "admin_level 4 must map to 0, 1 or 2"},
      {R"({"nameTags": []})", "\"nameTags\" must name at least one tag"},
      {R"({"phoneTags": "phone"})", "\"phoneTags\" must be texts"},
      {R"({"categories": {"amenity=cafe": "Q103"}})", "must map to a category code"},
      {R"({"categories": {"craft=baker": "P304"}})", "tag \"craft\" is not in \"categoryKeys\""},
      {R"({"build": {"codePage": 936}})", "the code page is the configuration's \"codePage\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // A new configuration for each row, so that one row cannot affect the next.
    ImportConfig config;
    ASSERT_TRUE(Importer::DefaultImportConfig("generic", config).ok());
    // Taken after the defaults are read, so the comparison below shows whether a refused text was
    // partly applied before its fault was found.
    const ImportConfig before = config;
    const VnBase::Status s = Importer::ParseImportConfig(c.json, "my.json", config);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(std::string::npos, s.ToString().find("my.json: ")) << s.ToString();
    EXPECT_NE(std::string::npos, s.ToString().find(c.reason)) << s.ToString();
    EXPECT_EQ(before.codePage, config.codePage) << "a refused file changes nothing";
    EXPECT_EQ(before.categories, config.categories);
  }
}

// Runs the three tag readers on the same tags; an empty expected text means that the reader finds
// nothing. In the row with an empty "name", the reader must go on to "name:zh", so an empty value
// counts like a missing one. A craft of baker gives no category.
TEST(ImportConfig, TextsAndCategoriesFromTags) {
  ImportConfig c;
  ASSERT_TRUE(Importer::DefaultImportConfig("china", c).ok());
  using Tags = std::map<std::string, std::string>;
  // The address parts cannot simply follow the map's order: sorted by key, the house number comes
  // before the street, yet the expected text is city, street, number.
  const struct {
    Tags tags;
    const char* name;
    const char* category;
    const char* address;
  } cases[] = {
      // name:zh-Hans before name; an exact value before its key alone.
      {{{"name", "東湖"}, {"name:zh-Hans", "东湖"}, {"amenity", "cafe"}}, "东湖", "P103", ""},
      {{{"name:zh-Hant", "臺北"}, {"shop", "books"}}, "臺北", "P399", ""},
      // The first key of categoryKeys that gives a code wins.
      {{{"name", "站"}, {"highway", "bus_stop"}, {"public_transport", "platform"}},
       "站",
       "P505",
       ""},
      {{{"name", "某地"}, {"craft", "baker"}}, "某地", "", ""},
      {{{"name", ""}, {"name:zh", "中"}}, "中", "", ""},
      // The address: addr:full, else its parts in order, without separator.
      {{{"addr:street", "解放路"}, {"addr:housenumber", "30号"}, {"addr:city", "青山市"}},
       "",
       "",
       "青山市解放路30号"},
      {{{"addr:full", "青山市东湖区"}, {"addr:street", "解放路"}}, "", "", "青山市东湖区"},
  };
  for (const auto& t : cases) {
    // Stands in for the tags of a map object: the value, or null for a key that is not there. The
    // pointer refers into the row's own map, which outlives the calls below. A key with an empty
    // value gives a pointer to an empty text, not null, so the readers meet both cases.
    auto lookup = [&t](const char* key) -> const char* {
      auto found = t.tags.find(key);
      return found == t.tags.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(t.name, Importer::FirstTag(c.nameTags, lookup));
    EXPECT_EQ(t.category, Importer::CategoryOf(c, lookup));
    EXPECT_EQ(t.address, Importer::AddressOf(c, lookup));
  }
}

}  // namespace
