#pragma once
inline constexpr int kCellWidth = 76;
inline constexpr int kCellHeight = 76;
