// Progress reporting of long GIF operations: the stage, a percentage and, when an
// operation ends through an exception, that exception's message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kadrograf {

enum TProgressStage : uint8_t { psStarting, psRunning, psEnding };

using TProgressEvent = std::function<void(TProgressStage Stage, uint8_t Percent, const std::string& Message)>;

}  // namespace kadrograf
