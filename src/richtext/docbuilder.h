#pragma once

#include <QHash>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>

#include <memory>
#include <vector>

class QTextDocument;
class QTextList;

namespace richtext {

// Property of a QTextListFormat holding the RTF list level (0-8) the list was read from.
inline constexpr int kListLevelProperty = QTextFormat::UserProperty + 0x5254;

struct TextRun {
    QString text;
    QTextCharFormat format; // a QTextImageFormat for a picture
};

struct ListRef {
    enum Kind { None, Old, New };
    Kind kind = None;
    int id = 0;    // \ls number for New
    int level = 0; // 0-based
    QTextListFormat::Style style = QTextListFormat::ListDisc;
};

struct Paragraph {
    QTextBlockFormat block;
    QTextCharFormat mark; // the format at the paragraph mark: empty lines keep their height
    std::vector<TextRun> runs;
    ListRef list;
    bool empty() const { return runs.empty(); }
};

struct CellDef {
    int right = 0;                             // twips from the row's origin
    bool mergeFirst = false, merged = false;   // \clmgf, \clmrg
    bool vMergeFirst = false, vMerged = false; // \clvmgf, \clvmrg
    int border = 0;                            // widest border in twips, 0 = none
};

struct RowDef {
    std::vector<CellDef> cells;
    int left = 0;
    int gap = 0;
    Qt::Alignment align = Qt::AlignLeft;
};

struct TableCell {
    std::vector<Paragraph> paragraphs;
};

// Whether a cell's text adds anything to the cell it is merged into: not when it is one empty paragraph.
inline bool hasContent(const std::vector<Paragraph>& cell) {
    return !cell.empty() && !(cell.size() == 1 && cell[0].empty());
}

struct TableRow {
    std::shared_ptr<const RowDef> def; // rows under one row definition share it; null: no cells defined
    std::vector<TableCell> cells;
};

// Puts paragraphs and whole tables into a document through one cursor. Tables are created once at
// their full size: growing a table row by row costs time that grows with its size.
class DocBuilder {
public:
    // cellBudget: the table cells that all tables of the document may have together.
    DocBuilder(QTextDocument& doc, qsizetype cellBudget);
    ~DocBuilder();
    void paragraph(const Paragraph& p);
    // False when the cell budget is spent; the table is then dropped.
    bool table(const std::vector<TableRow>& rows);
    qsizetype cellsCreated() const { return cells_; }
    qsizetype cellBudget() const { return cellBudget_; }

private:
    void writeParagraph(QTextCursor& c, const Paragraph& p, bool fresh);
    void addToList(QTextList* list, const QTextBlock& block);
    QTextDocument& doc_;
    QTextCursor cursor_;
    bool fresh_ = true; // the cursor's block is still unused
    // Qt deletes a list when its last block leaves it (a later paragraph reformatting that block, a
    // cell merge): the pointers are guarded.
    QHash<qint64, QPointer<QTextList>> newLists_;
    QHash<qint64, QPointer<QTextList>> oldLists_; // \pn lists end where an unnumbered paragraph comes
    qsizetype cells_ = 0;
    qsizetype cellBudget_;
    qsizetype mergeWork_ = 0;
};

} // namespace richtext
