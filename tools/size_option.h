// The size a --memory option gives, as `vnsearch build` and `vnsearch
// import` take it.
#ifndef VN_TOOLS_SIZE_OPTION_H_
#define VN_TOOLS_SIZE_OPTION_H_

#include <cstdint>
#include <string>

namespace VnTool {

// "512M", "2G", "1500K" or a number of bytes; false when it is none.
bool ParseSize(const std::string& text, uint64_t& bytes);

}  // namespace VnTool

#endif  // VN_TOOLS_SIZE_OPTION_H_
