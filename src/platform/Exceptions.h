// The exception classes of the platform layer. Every failure the program reports
// travels as one of these; the message is what the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace kadrograf {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

#define KADROGRAF_EXCEPTION(Name)                                        \
    class Name : public Exception {                                      \
    public:                                                              \
        explicit Name(const std::string& message) : Exception(message) {} \
    }

KADROGRAF_EXCEPTION(EStreamError);
KADROGRAF_EXCEPTION(EInvalidGraphic);
KADROGRAF_EXCEPTION(EInvalidGraphicOperation);
KADROGRAF_EXCEPTION(EListError);
KADROGRAF_EXCEPTION(EOutOfMemory);
KADROGRAF_EXCEPTION(EConvertError);
// Bytes a format does not allow: a corrupt compressed stream, a version not supported.
KADROGRAF_EXCEPTION(EFormatError);

#undef KADROGRAF_EXCEPTION

// A short read from a raising read ("Stream read error").
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};

// A short or failed write: "Stream write error", then ": " and the system's reason for
// errno error when the system gave one (error not 0).
class EWriteError : public EStreamError {
public:
    explicit EWriteError(int error = 0);
};

// "Cannot open file "%s". %s": the path, then the system's reason for errno, or reason.
class EFOpenError : public EStreamError {
public:
    EFOpenError(const std::string& path, int error);
    EFOpenError(const std::string& path, const std::string& reason);
};

// "Cannot create file "%s". %s": the path, then the system's reason for errno, or reason.
class EFCreateError : public EStreamError {
public:
    EFCreateError(const std::string& path, int error);
    EFCreateError(const std::string& path, const std::string& reason);
};

class EDivByZero : public Exception {
public:
    EDivByZero() : Exception("Division by zero") {}
};

// Silent cancellation: the error box shows nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// The system's text for an errno value.
std::string SystemErrorText(int error);

}  // namespace kadrograf
