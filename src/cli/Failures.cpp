#include "cli/Failures.h"

#include <new>

namespace kadrograf::cli {

std::string DescribeFailure(const std::exception& Error, const std::string& Source, const std::string& Output) {
    const bool writing = dynamic_cast<const EFCreateError*>(&Error) || dynamic_cast<const EWriteError*>(&Error);
    const std::string& file = writing && !Output.empty() ? Output : Source;
    const std::string what = dynamic_cast<const std::bad_alloc*>(&Error) ? "out of memory" : Error.what();
    return file.empty() ? what : file + ": " + what;
}

}  // namespace kadrograf::cli
