#pragma once

#include <QSplitter>

namespace zorlant {

// A splitter whose handles snap shut the pane before them: a drag that would leave that pane smaller
// than its minimum size closes it, and a drag back past the minimum opens it again. The pane after
// a handle keeps its minimum size.
class SnapSplitter : public QSplitter {
    Q_OBJECT
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace zorlant
