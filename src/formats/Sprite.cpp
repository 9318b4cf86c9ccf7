#include "formats/Sprite.h"

#include <string>

#include "platform/Exceptions.h"

namespace kadrograf {

namespace {

[[noreturn]] void OutOfBounds(int Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

}  // namespace

const TSpriteCycle& TSpriteTables::Cycle(int Index) const {
    if (Index < 0 || size_t(Index) >= Cycles.size()) OutOfBounds(Index);
    return Cycles[size_t(Index)];
}

uint16_t TSpriteTables::FrameAt(int Cycle, int Position) const {
    const std::vector<uint16_t>& frames = this->Cycle(Cycle).Frames;
    if (Position < 0 || size_t(Position) >= frames.size()) OutOfBounds(Position);
    return frames[size_t(Position)];
}

}  // namespace kadrograf
