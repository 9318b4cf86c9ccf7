// Expects the statements after E and Message to raise our exception E with a message
// that Message matches: a string for the whole message, or a matcher (HasSubstr,
// StartsWith, AllOf) for a part of it.
#pragma once

#include <gmock/gmock.h>

#define EXPECT_RAISES(E, Message, ...) EXPECT_THAT([&] { __VA_ARGS__; }, ::testing::ThrowsMessage<E>(Message))
