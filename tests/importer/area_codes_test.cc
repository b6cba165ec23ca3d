// The codes, levels and notes of the areas made from boundary relations.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importer/area_codes.h"

namespace {

using Importer::BoundaryCandidate;

BoundaryCandidate Boundary(int64_t id, const char* level, const char* code) {
  BoundaryCandidate b;
  b.relationId = id;
  b.name = "B" + std::to_string(id);
  b.adminLevel = level;
  b.codeTag = code;
  b.shape = Importer::MakeShape({{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {}}});
  return b;
}

TEST(AreaCodes, TagCodesWhereValidAndFreeDerivedOtherwise) {
  Importer::ImportConfig config;
  ASSERT_TRUE(Importer::DefaultImportConfig("china", config).ok());
  // Given out of id order: codes go by relation id.
  std::vector<BoundaryCandidate> boundaries = {
      Boundary(30, "6", "990101"),      // taken by relation 20: derived
      Boundary(20, "6", "990101"),      // valid and free
      Boundary(40, "5", "11a"),         // no number: derived
      Boundary(50, "4", "0"),           // out of range: derived
      Boundary(60, "4", ""),            // none: derived
      Boundary(70, "3", "990000"),      // admin_level not mapped: left out
      Boundary(1147483648, "4", ""),    // no derived code fits
      Boundary(80, "4", "2147483647"),  // the largest code
      Boundary(90, "4", ""),            // a name code page 936 lacks: left out
  };
  boundaries.back().name = "Größe";
  std::vector<std::string> notes;
  const std::vector<Importer::ImportedArea> areas =
      Importer::AreasOfBoundaries(boundaries, config, notes);
  std::vector<std::pair<int64_t, int32_t>> codes;
  std::vector<int32_t> levels;
  for (const auto& a : areas) {
    codes.push_back({a.relationId, a.code});
    levels.push_back(a.level);
  }
  EXPECT_EQ((std::vector<std::pair<int64_t, int32_t>>{{20, 990101},
                                                      {30, 1000000030},
                                                      {40, 1000000040},
                                                      {50, 1000000050},
                                                      {60, 1000000060},
                                                      {80, 2147483647}}),
            codes);
  EXPECT_EQ((std::vector<int32_t>{2, 2, 1, 0, 0, 0}), levels);
  ASSERT_EQ(6u, notes.size());
  EXPECT_NE(std::string::npos, notes[0].find("boundary relation 30 (B30): code \"990101\""));
  EXPECT_NE(std::string::npos, notes[3].find("boundary relation 70 (B70): admin_level \"3\""));
  EXPECT_NE(std::string::npos, notes[4].find("relation 90 (Größe): its name cannot be written"));
  EXPECT_NE(std::string::npos,
            notes[5].find("relation 1147483648 (B1147483648): no code can be derived"));
}

}  // namespace
