// Second-generation MOSes: the input follows "MOS V2  ", opened beside two sample pages
// and assembled to a picture of its header's size (CheckImageV2).
#include "Targets.h"

void kadrograf::fuzz::FuzzMosv2(const uint8_t* Data, size_t Size) { CheckImageV2("MOS V2  ", Data, Size); }
