#include "platform/Exceptions.h"

#include <cstring>

namespace kadrograf {

std::string SystemErrorText(int error) { return std::strerror(error); }

EFOpenError::EFOpenError(const std::string& path, int error) : EFOpenError(path, SystemErrorText(error)) {}

EFOpenError::EFOpenError(const std::string& path, const std::string& reason)
    : EStreamError("Cannot open file \"" + path + "\". " + reason) {}

EWriteError::EWriteError(int error)
    : EStreamError(error ? "Stream write error: " + SystemErrorText(error) : "Stream write error") {}

EFCreateError::EFCreateError(const std::string& path, int error) : EFCreateError(path, SystemErrorText(error)) {}

EFCreateError::EFCreateError(const std::string& path, const std::string& reason)
    : EStreamError("Cannot create file \"" + path + "\". " + reason) {}

}  // namespace kadrograf
