// Second-generation BAMs: the input follows "BAM V2  ", opened beside two sample pages;
// every frame of every cycle is drawn on its canvas, nothing outside the frame's place
// (CheckImageV2).
#include "Targets.h"

void kadrograf::fuzz::FuzzBamv2(const uint8_t* Data, size_t Size) { CheckImageV2("BAM V2  ", Data, Size); }
