// The demo's second-generation resources (DemoV2.cpp): the flame glow.bam and the sky
// mist.mos, and the texture pages they are cut from, page n to be named rw::PvrzName(n).
#pragma once

#include <vector>

#include "ResourceWriter.h"

struct DemoV2 {
    rw::Bytes Glow;
    rw::Bytes Mist;
    std::vector<rw::Bytes> Pages;
};

DemoV2 MakeDemoV2();
