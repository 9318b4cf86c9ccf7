// The names of texture pages and the range of their numbers, apart from the page cache,
// so that what only names a page does not take in the cache and its locks.
#pragma once

#include <cstdint>
#include <string>

namespace kadrograf {

// Page names hold four decimal digits.
constexpr uint32_t MaxPageNumber = 9999;

// The number our pages are numbered from unless told otherwise.
constexpr uint32_t DefaultFirstPage = 1000;

// "MOS0042.PVRZ"; raises EFormatError for a number past MaxPageNumber.
std::string PageFileName(uint32_t Number);

}  // namespace kadrograf
