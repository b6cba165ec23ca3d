// The shipped import configurations as compiled in: the texts of
// configs/generic.json and configs/china.json, made into a source file at
// configure time (importer/CMakeLists.txt). China's is read over the
// generic one.
#ifndef VN_IMPORTER_DEFAULT_CONFIGS_H_
#define VN_IMPORTER_DEFAULT_CONFIGS_H_

namespace Importer {

extern const char kGenericConfigJson[];
extern const char kChinaConfigJson[];

}  // namespace Importer

#endif  // VN_IMPORTER_DEFAULT_CONFIGS_H_
