#include <gtest/gtest.h>
#include "engine/SkorvelVSTAudioProcessor.h"
TEST (Processor, Name) { SkorvelVSTAudioProcessor p; EXPECT_EQ (p.getName(), "Skorvel VST"); }
