// The visit marks of the path searches (the record's count grid, the move search's marks): a
// cell is free while its mark is at least Free; a walk lowers the mark of each cell it is on.
#pragma once
#include <cstdint>

namespace LettrixGame::VisitMark {

inline constexpr int32_t OnPath = 0;
inline constexpr int32_t Free = 1;

}  // namespace LettrixGame::VisitMark
