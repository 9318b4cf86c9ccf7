// Single-stream archives: the input follows a "BIF V1.0" signature, opened as an archive;
// every entry is opened and read to its end (CheckCompressedArchive).
#include "FuzzSupport.h"
#include "Targets.h"

void kadrograf::fuzz::FuzzCbf(const uint8_t* Data, size_t Size) { CheckCompressedArchive("BIF V1.0", Data, Size); }
