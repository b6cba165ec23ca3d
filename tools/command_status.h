// The exit statuses every vnsearch subcommand answers and its one way of
// reporting a fault. A fault is one line on stderr: "vnsearch COMMAND:
// MESSAGE", or under --json the object
//   {"command": "COMMAND", "error": "MESSAGE", "status": N}
// where N is the exit status.
#ifndef VN_TOOLS_COMMAND_STATUS_H_
#define VN_TOOLS_COMMAND_STATUS_H_

#include <string>
#include <utility>

namespace VnTool {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the files, the data or the search failed
constexpr int kExitUsage = 2;    // the command line is wrong whatever the files hold

struct CommandError {
  int status = kExitFailure;
  std::string message;
};

inline CommandError Failure(std::string message) { return {kExitFailure, std::move(message)}; }
inline CommandError UsageError(std::string message) { return {kExitUsage, std::move(message)}; }

// Writes `error` of `command` ("search", or "" for the command itself) to
// stderr as text or JSON; answers its status.
int Report(const std::string& command, const CommandError& error, bool json);

}  // namespace VnTool

#endif  // VN_TOOLS_COMMAND_STATUS_H_
