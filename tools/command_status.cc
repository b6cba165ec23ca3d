/*
 * Writes a fault as one stderr line and returns its exit status, so a caller can report and return
 * in one statement.
 */
#include "tools/command_status.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace VnTool {

int Report(const std::string& command, const CommandError& error, bool json) {
  if (json) {
    const nlohmann::json doc = {
        {"command", command}, {"error", error.message}, {"status", error.status}};
    // Invalid UTF-8 in the message is replaced, where the default handler would throw.
    std::fprintf(stderr, "%s\n",
                 doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  } else if (command.empty()) {
    std::fprintf(stderr, "vnsearch: %s\n", error.message.c_str());
  } else {
    std::fprintf(stderr, "vnsearch %s: %s\n", command.c_str(), error.message.c_str());
  }
  return error.status;
}

}  // namespace VnTool
