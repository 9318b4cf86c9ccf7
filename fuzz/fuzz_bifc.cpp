// Compressed archives: the input follows a BIFC signature ("BIFC", "V1.0"), opened as an
// archive; every entry is opened and read to its end (CheckCompressedArchive).
#include "FuzzSupport.h"
#include "Targets.h"

void kadrograf::fuzz::FuzzBifc(const uint8_t* Data, size_t Size) { CheckCompressedArchive("BIFCV1.0", Data, Size); }
