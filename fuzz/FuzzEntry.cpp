// The entry point of one fuzz target: KADROGRAF_FUZZ_TARGET names its function in
// Targets.h. Linked with libFuzzer, or with Replay.cpp for CTest.
#include "Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    kadrograf::fuzz::KADROGRAF_FUZZ_TARGET(Data, Size);
    return 0;
}
