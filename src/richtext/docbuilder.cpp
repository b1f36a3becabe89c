#include "docbuilder.h"

#include "rtf.h"
#include "rtflimits.h"

#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace richtext {

DocBuilder::DocBuilder(QTextDocument& doc) : doc_(doc), cursor_(&doc) {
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
        list->add(c.block());
    } else {
        QTextListFormat lf;
        lf.setStyle(p.list.style);
        // The paragraph's own margins place the text; the list adds no indent of its own.
        lf.setIndent(0);
        lf.setProperty(kListLevelProperty, p.list.level);
        lists.insert(key, c.createList(lf));
    }
}

void DocBuilder::paragraph(const Paragraph& p) {
    writeParagraph(cursor_, p, fresh_);
    fresh_ = false;
}

bool DocBuilder::table(std::vector<TableRow>& rows) {
    if (rows.empty())
        return true;
    // Columns are the distinct right edges of all rows: a cell spans the columns up to its edge.
    std::vector<int> edges;
    for (TableRow& row : rows) {
        int last = row.def.left;
        while (row.def.cells.size() < row.cells.size()) {
            CellDef d;
            d.right = (row.def.cells.empty() ? last : row.def.cells.back().right) + 1440;
            row.def.cells.push_back(d);
        }
        row.cells.resize(row.def.cells.size());
        for (const CellDef& d : row.def.cells)
            edges.push_back(d.right);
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
    if (cells_ + qsizetype(cols) * nrows > kMaxTableCells)
        return false;
    cells_ += qsizetype(cols) * nrows;

    QTextTableFormat tf;
    const RowDef& def0 = rows.front().def;
    int border = 0;
    for (const TableRow& row : rows)
        for (const CellDef& d : row.def.cells)
            border = std::max(border, d.border);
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
    for (int r = 0; r < nrows; ++r) {
        TableRow& row = rows[r];
        int col = 0;
        int lastSpan = -1;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const CellDef& d = row.def.cells[i];
            int end = int(std::lower_bound(edges.begin(), edges.end(), d.right - kSameEdge) - edges.begin());
            end = std::min(std::max(end, col), cols - 1);
            std::vector<Paragraph>& content = row.cells[i].paragraphs;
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
                if (!content.empty() && !(content.size() == 1 && content[0].empty())) {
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
