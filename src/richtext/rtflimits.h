#pragma once

#include <QtGlobal>

namespace richtext {

// Bounds on what the reader accepts, so that no input can make it take unbounded memory or time.
// Real documents stay far below them. Together they hold a read's peak memory, beyond the document's
// own bytes, to kReadMemoryPerByte bytes for each byte of the document plus kReadMemoryBase; the tests
// and the fuzzing run check it.
inline constexpr qsizetype kMaxDocumentBytes = 256 * 1024 * 1024;
inline constexpr int kMaxGroupDepth = 1000;
inline constexpr qsizetype kMaxPictureBytes = 32 * 1024 * 1024; // one decoded picture
inline constexpr int kMaxTableColumns = 64;
inline constexpr qsizetype kMaxTableCells = 1000000; // all tables of a document together
// Within that, a document's tables may have a base of cells plus one cell for every few bytes of the
// document: a row definition repeated by short \row words could otherwise make far more cells, and
// memory, than its bytes. Writers spend far more than these bytes on a cell.
inline constexpr qsizetype kTableCellsBase = 65536;
inline constexpr qsizetype kDocumentBytesPerTableCell = 8;
inline constexpr qsizetype tableCellBudget(qsizetype documentBytes) {
    const qsizetype budget = kTableCellsBase + documentBytes / kDocumentBytesPerTableCell;
    return budget < kMaxTableCells ? budget : kMaxTableCells;
}
// A row definition holds at most four cells per column; a row's cells past those and one more
// column's worth lie past the table's last column, where only their text is kept.
inline constexpr size_t kMaxCellsPerRow = size_t(kMaxTableColumns) * 5 + 1;
// Each cell merge costs time in proportion to the cells of its table; past this sum of cells over
// all merges, further merged cells stay apart (their text is kept).
inline constexpr qsizetype kMaxMergeWork = 200000000;

inline constexpr qsizetype kReadMemoryPerByte = 64;
inline constexpr qsizetype kReadMemoryBase = qsizetype(96) << 20;
inline constexpr qsizetype readMemoryCeiling(qsizetype documentBytes) {
    return kReadMemoryPerByte * documentBytes + kReadMemoryBase;
}

} // namespace richtext
