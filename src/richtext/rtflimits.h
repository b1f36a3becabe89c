#pragma once

#include <QtGlobal>

namespace richtext {

// Bounds on what the reader accepts, so that no input can make it take unbounded memory or time.
// Real documents stay far below them.
inline constexpr qsizetype kMaxDocumentBytes = 256 * 1024 * 1024;
inline constexpr int kMaxGroupDepth = 1000;
inline constexpr qsizetype kMaxPictureBytes = 32 * 1024 * 1024; // one decoded picture
inline constexpr int kMaxTableColumns = 64;
inline constexpr qsizetype kMaxTableCells = 1000000; // all tables of a document together
// Each cell merge costs time in proportion to the cells of its table; past this sum of cells over
// all merges, further merged cells stay apart (their text is kept).
inline constexpr qsizetype kMaxMergeWork = 200000000;

} // namespace richtext
