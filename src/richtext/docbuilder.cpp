#include "docbuilder.h"

#include "rtf.h"
#include "rtflimits.h"

#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtGui/private/qtextobject_p.h>

#include <algorithm>

namespace richtext {

DocBuilder::DocBuilder(QTextDocument& doc, qsizetype cellBudget)
    : doc_(doc), cursor_(&doc), cellBudget_(cellBudget) {
    // One edit block for the whole build; every further cursor would be kept up to date on each insert.
    cursor_.beginEditBlock();
}

DocBuilder::~DocBuilder() {
    cursor_.endEditBlock();
}

void DocBuilder::writeParagraph(QTextCursor& c, const Paragraph& p, bool fresh) {
    if (!fresh)
        c.insertBlock(p.block, p.mark);
    else {
        c.setBlockFormat(p.block);
        // The mark's format gives an empty paragraph its height; in the many cells of a table, text
        // brings its own formats and the mark is left out for speed.
        if (p.runs.empty() || &c == &cursor_)
            c.setBlockCharFormat(p.mark);
    }
    for (const TextRun& r : p.runs) {
        if (r.format.isImageFormat())
            c.insertImage(r.format.toImageFormat());
        else
            c.insertText(r.text, r.format);
    }
    if (p.list.kind == ListRef::None) {
        oldLists_.clear();
        return;
    }
    const qint64 key = p.list.kind == ListRef::New ? (qint64(p.list.id) << 8) | p.list.level
                                                   : (qint64(p.list.style + 100) << 8) | p.list.level;
    QHash<qint64, QPointer<QTextList>>& lists = p.list.kind == ListRef::New ? newLists_ : oldLists_;
    QTextList* list = lists.value(key).data();
    if (list && list->format().style() == p.list.style) {
        addToList(list, c.block());
    } else {
        QTextListFormat lf;
        lf.setStyle(p.list.style);
        // The paragraph's own margins place the text; the list adds no indent of its own.
        lf.setIndent(0);
        lf.setProperty(kListLevelProperty, p.list.level);
        lists.insert(key, c.createList(lf));
    }
}

void DocBuilder::addToList(QTextList* list, const QTextBlock& block) {
    // Qt marks every block of a list for layout again whenever one joins it, which makes a long list
    // cost time that grows with the square of its length. The whole document is new within the
    // builder's one edit block, which the layout redoes in full, so the list's other blocks are set
    // aside during the join and put back in order.
    auto* group = static_cast<QTextBlockGroupPrivate*>(QObjectPrivate::get(list));
    QList<QTextBlock> held;
    held.swap(group->blocks);
    list->add(block);
    const bool joined = !group->blocks.isEmpty(); // else it was in the list already
    if (joined && (held.isEmpty() || held.constLast() < block))
        held.append(block);
    else if (joined)
        held.insert(std::lower_bound(held.begin(), held.end(), block), block);
    group->blocks.swap(held);
}

void DocBuilder::paragraph(const Paragraph& p) {
    writeParagraph(cursor_, p, fresh_);
    fresh_ = false;
}

namespace {
const RowDef kNoRowDef;

const RowDef& defOf(const TableRow& row) {
    return row.def ? *row.def : kNoRowDef;
}

// Cells past the row's definition get one an inch wide each, after the last defined one.
CellDef cellDefAt(const RowDef& def, size_t i) {
    if (i < def.cells.size())
        return def.cells[i];
    CellDef d;
    const int base = def.cells.empty() ? def.left : def.cells.back().right;
    d.right = base + 1440 * int(i - def.cells.size() + 1);
    return d;
}

size_t cellCount(const TableRow& row) {
    return std::max(defOf(row).cells.size(), row.cells.size());
}
} // namespace

bool DocBuilder::table(const std::vector<TableRow>& rows) {
    if (rows.empty())
        return true;
    // Columns are the distinct right edges of all rows: a cell spans the columns up to its edge.
    // Rows share their definitions, so each definition is looked at once, with the most cells any
    // of its rows has.
    std::vector<int> edges;
    {
        std::vector<std::pair<const RowDef*, size_t>> defs;
        for (const TableRow& row : rows) {
            const RowDef* d = &defOf(row);
            if (defs.empty() || defs.back().first != d)
                defs.emplace_back(d, cellCount(row));
            else
                defs.back().second = std::max(defs.back().second, cellCount(row));
        }
        std::sort(defs.begin(), defs.end());
        for (size_t k = 0; k < defs.size(); ++k) {
            if (k + 1 < defs.size() && defs[k + 1].first == defs[k].first)
                continue; // the last of equal definitions has the most cells
            for (size_t i = 0; i < defs[k].second; ++i)
                edges.push_back(cellDefAt(*defs[k].first, i).right);
        }
    }
    std::sort(edges.begin(), edges.end());
    // Writers round column edges row by row: edges closer than this are one column boundary.
    constexpr int kSameEdge = 30;
    std::vector<int> merged;
    for (int e : edges)
        if (merged.empty() || e - merged.back() > kSameEdge)
            merged.push_back(e);
    edges.swap(merged);
    if (edges.empty())
        return true;
    if (int(edges.size()) > kMaxTableColumns)
        edges.resize(kMaxTableColumns);
    const int cols = int(edges.size());
    const int nrows = int(rows.size());
    if (cells_ + qsizetype(cols) * nrows > cellBudget_)
        return false;
    cells_ += qsizetype(cols) * nrows;

    QTextTableFormat tf;
    const RowDef& def0 = defOf(rows.front());
    int border = 0;
    const RowDef* seen = nullptr;
    for (const TableRow& row : rows) {
        if (&defOf(row) == seen)
            continue;
        seen = &defOf(row);
        for (const CellDef& d : seen->cells)
            border = std::max(border, d.border);
    }
    tf.setBorder(border > 0 ? std::max(1.0, border / kTwipsPerPixel) : 0.0);
    tf.setBorderStyle(border > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(def0.gap / kTwipsPerPixel);
    tf.setAlignment(def0.align);
    tf.setLeftMargin(std::max(0, def0.left) / kTwipsPerPixel);
    QList<QTextLength> widths;
    int prev = def0.left;
    for (int e : edges) {
        widths.append(QTextLength(QTextLength::FixedLength, std::max(1, e - prev) / kTwipsPerPixel));
        prev = e;
    }
    tf.setColumnWidthConstraints(widths);

    QTextTable* table = cursor_.insertTable(nrows, cols, tf);

    struct Span {
        int row, col, rows, cols;
    };
    std::vector<Span> spans;
    std::vector<int> spanAt(size_t(nrows) * cols, -1); // index into spans of the cell that covers a slot
    static const std::vector<Paragraph> kNoContent;
    for (int r = 0; r < nrows; ++r) {
        const TableRow& row = rows[r];
        const RowDef& def = defOf(row);
        int col = 0;
        int lastSpan = -1;
        const size_t count = cellCount(row);
        for (size_t i = 0; i < count; ++i) {
            const CellDef d = cellDefAt(def, i);
            int end = int(std::lower_bound(edges.begin(), edges.end(), d.right - kSameEdge) - edges.begin());
            end = std::min(std::max(end, col), cols - 1);
            const std::vector<Paragraph>& content =
                i < row.cells.size() ? row.cells[i].paragraphs : kNoContent;
            const bool horizontal = d.merged && lastSpan >= 0;
            const int above = r > 0 && col < cols ? spanAt[size_t(r - 1) * cols + col] : -1;
            const bool vertical = d.vMerged && above >= 0 && spans[above].col == col;
            if (col >= cols || horizontal || vertical) {
                int target = horizontal ? lastSpan : vertical ? above : lastSpan;
                if (target < 0)
                    continue;
                Span& s = spans[target];
                if (horizontal && col < cols)
                    s.cols = end - s.col + 1;
                if (vertical)
                    s.rows = r - s.row + 1;
                for (int k = col; k <= end && col < cols; ++k)
                    spanAt[size_t(r) * cols + k] = target;
                // Text in a merged-away cell still belongs to the document.
                if (hasContent(content)) {
                    QTextCursor c = table->cellAt(s.row, s.col).lastCursorPosition();
                    for (const Paragraph& p : content)
                        writeParagraph(c, p, false);
                }
                col = end + 1;
                continue;
            }
            spans.push_back({r, col, 1, end - col + 1});
            lastSpan = int(spans.size()) - 1;
            for (int k = col; k <= end; ++k)
                spanAt[size_t(r) * cols + k] = lastSpan;
            QTextCursor c = table->cellAt(r, col).firstCursorPosition();
            bool fresh = true;
            for (const Paragraph& p : content) {
                writeParagraph(c, p, fresh);
                fresh = false;
            }
            col = end + 1;
        }
    }
    const qsizetype tableCells = qsizetype(cols) * nrows;
    for (const Span& s : spans) {
        if (s.rows == 1 && s.cols == 1)
            continue;
        if (mergeWork_ + tableCells > kMaxMergeWork)
            break;
        mergeWork_ += tableCells;
        table->mergeCells(s.row, s.col, s.rows, s.cols);
    }
    cursor_ = table->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextCharacter);
    // The block after the table is the rest of the one the table was put into, formats included:
    // it must not stay a list item.
    if (QTextList* l = cursor_.block().textList())
        l->remove(cursor_.block());
    fresh_ = true;
    return true;
}

} // namespace richtext
