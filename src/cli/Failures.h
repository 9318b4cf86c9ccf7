// How the converter's commands fail: exit codes, its own error kinds, and the one
// place where an error becomes the "<file>: <what is wrong>" text the user reads.
#pragma once

#include <exception>
#include <string>

#include "platform/Exceptions.h"

namespace kadrograf::cli {

constexpr int ExitDone = 0;    // everything was written
constexpr int ExitFailed = 1;  // some resource could not be read or written
constexpr int ExitUsage = 2;   // the command line asks for something impossible

// A command line that no file could satisfy (a cycle number 0, a bad colour).
class EUsageError : public Exception {
public:
    using Exception::Exception;
};

// A resource that does not hold what the command needs (another kind, no such cycle).
class EResourceError : public Exception {
public:
    using Exception::Exception;
};

// "<file>: <what is wrong>" for an error met while reading Source and writing Output:
// a failed create or write names the output, anything else the source; with no file
// given, the error names its own.
std::string DescribeFailure(const std::exception& Error, const std::string& Source, const std::string& Output);

}  // namespace kadrograf::cli
