// Owner-drawn document list.
#include "doclistdelegate.h"
#include "form3.h"

#include <QLabel>
#include <QListWidget>

namespace zorlant {

// Has to run before the list is filled: items are measured from the rowsInserted signal, so rows
// added earlier would get no stored height.
void TForm3::bindDocList() {
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/image1.png")));
    {
        QPalette pal = ListBox1->palette();
        pal.setColor(QPalette::Base, Qt::white);
        ListBox1->setPalette(pal);
    }
    ListBox1->setLayoutDirection(Qt::LeftToRight);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With uniform sizes the view would take one item's size for all and ignore the separate
    // heights.
    ListBox1->setUniformItemSizes(false);
    // A view does not take ownership of its delegate; ListBox1 as parent is what deletes it.
    ListBox1->setItemDelegate(new DocListDelegate(
        [this](QPainter& canvas, int index, const QRect& rect, OwnerDrawState state) {
            // Painting runs inside the event loop, which no exception may cross.
            runGuarded([&] { ListBox1DrawItem(ListBox1, index, rect, state, canvas); });
        },
        ListBox1));
    // Each item is measured once, when it is added; its height stays with it from then on.
    connect(ListBox1->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (const int row : rowsAsTheyCame(ListBox1, first, last)) {
                    QListWidgetItem* item = ListBox1->item(row);
                    // A height already stored is kept and not measured again.
                    if (!item || item->data(Qt::SizeHintRole).isValid())
                        continue;
                    // The proposed height stands if the measuring handler throws before changing
                    // it.
                    int height = DocListDelegate::ItemHeight;
                    runGuarded([&] { ListBox1MeasureItem(ListBox1, row, height); });
                    item->setSizeHint(QSize(0, height));
                }
            });
}

void TForm3::ListBox1DrawItem(QListWidget* Control, int Index, const QRect& Rect, OwnerDrawState State,
                              QPainter& Canvas) {
    // The pixmap is fetched at each call, so painting uses whatever Image1 holds at that moment.
    DrawListItem(Control, Index, Rect, State, Image1->pixmap(), Canvas);
}

void TForm3::ListBox1MeasureItem(QListWidget* Control, int Index, int& Height) {
    MeasureListItem(Control, Index, Height, Image1->pixmap());
}

// Bound to no event.
void TForm3::FormResize(QObject*) {
    RemeasureListItems(ListBox1, Image1->pixmap());
}

} // namespace zorlant
