#include "listitempainter.h"

#include "bidimode.h"
#include "itemtext.h"

#include <QHash>
#include <QLayout>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVarLengthArray>

#include <numeric>
#include <thread>
#include <vector>

namespace zorlant {

namespace {

// Layouts run lazily in Qt; a list filled before its window is first shown must still see the
// size its window gives it.
void settleLayouts(QWidget* w) {
    QVarLengthArray<QWidget*, 16> chain;
    for (QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        chain.append(p);
    for (auto p = chain.rbegin(); p != chain.rend(); ++p)
        if ((*p)->layout())
            (*p)->layout()->activate();
}

int itemHeight(const QListWidgetItem* item) {
    const QVariant hint = item->data(Qt::SizeHintRole);
    return hint.isValid() ? hint.toSize().height() : 0; // not measured yet: not yet added
}

// The sum of the heights of a list's items, kept as items come, go and get their heights, so that
// a new item learns whether the items before it overflow the list at a cost that does not grow
// with their number.
// The helper object of type T that a list carries, made on first use.
// The last one found is kept at hand: a list being filled asks for it once per item.
template <typename T> T& attached(QListWidget* list) {
    static QPointer<T> last;
    if (last && last->parent() == list)
        return *last;
    const QString name = QString::fromLatin1(T::Name);
    auto* found = static_cast<T*>(list->findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
    if (!found) {
        found = new T(list);
        found->setObjectName(name);
    }
    last = found;
    return *found;
}

class HeightTotal : public QObject {
public:
    static constexpr const char* Name = "zorlant-item-height-total";

    qint64 total() const { return m_total; }
    int counted(const QListWidgetItem* item) const { return m_heights.value(item); }

    explicit HeightTotal(QListWidget* list) : QObject(list), m_list(list) {
        QAbstractItemModel* model = list->model();
        count(0, list->count() - 1);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { count(first, last); });
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    for (int row = first; row <= last; ++row)
                        m_total -= m_heights.take(m_list->item(row));
                });
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            m_heights.clear();
            m_total = 0;
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                    if (roles.isEmpty() || roles.contains(Qt::SizeHintRole))
                        count(topLeft.row(), bottomRight.row());
                });
    }

private:
    // Brings the counted heights of rows first..last up to date.
    void count(int first, int last) {
        for (int row = first; row <= last; ++row) {
            const QListWidgetItem* item = m_list->item(row);
            if (!item)
                continue;
            const int height = itemHeight(item);
            int& counted = m_heights[item];
            m_total += height - counted;
            counted = height;
        }
    }

    QListWidget* m_list;
    QHash<const QListWidgetItem*, int> m_heights;
    qint64 m_total = 0;
};

// Text heights measured ahead of the adding (PremeasureListItems), for one font and text width;
// each is taken once, by the first item of that text measured at that width.
class Premeasured : public QObject {
public:
    static constexpr const char* Name = "zorlant-premeasured-heights";
    explicit Premeasured(QListWidget* list) : QObject(list) {}

    QFont font;
    int width = -1;
    QStringList names;
    std::vector<int> heights; // of names[i]
    std::vector<bool> taken;

    void clear() {
        names.clear();
        heights.clear();
        taken.clear();
        m_byName.clear();
    }

    // position: where the text is expected among names, when the caller knows it.
    bool take(const QFont& f, int w, const QString& text, qsizetype position, int& height) {
        if (names.isEmpty() || w != width || f != font)
            return false;
        if (position < 0 || position >= names.size() || taken[size_t(position)] ||
            names.at(position) != text) {
            if (m_byName.isEmpty())
                for (qsizetype i = names.size() - 1; i >= 0; --i)
                    m_byName.insert(names.at(i), i);
            position = m_byName.value(text, -1);
            if (position < 0 || taken[size_t(position)])
                return false;
        }
        taken[size_t(position)] = true;
        height = heights[size_t(position)];
        return true;
    }

private:
    QHash<QString, qsizetype> m_byName;
};

// A list being filled by AddListItemsInOrder: for each row the position of its name among the
// names given, and the rows in the order of the names.
class Arrival : public QObject {
public:
    static constexpr const char* Name = "zorlant-rows-as-they-came";
    explicit Arrival(QListWidget* list) : QObject(list) {}
    std::vector<int> positionOfRow;
    std::vector<int> rows;
    int barWidth = -1; // the scroll bar's, while it cannot change
};

int clientWidth(QListWidget* list, bool bar) {
    int barWidth = 0;
    if (bar) {
        barWidth = attached<Arrival>(list).barWidth;
        if (barWidth < 0)
            barWidth = list->verticalScrollBar()->sizeHint().width();
    }
    return list->width() - 2 * list->frameWidth() - barWidth;
}

} // namespace

void DrawListItem(QListWidget* Control, int Index, QRect Rect, OwnerDrawState State, const QPixmap& Icon,
                  QPainter& Canvas) {
    if (Index < 0 || Index >= Control->count() || Rect.top() > Control->height())
        return;
    const QString text = Control->item(Index)->text();
    const BiDiMode bidi = biDiModeOf(Control);
    const bool rtlReading = bidi != BiDiMode::LeftToRight;
    const bool mirrored = bidi == BiDiMode::RightToLeft;
    const int textOffset = Icon.width() + 4;
    QRect textRect = Rect;
    if (mirrored)
        textRect.setRight(Rect.right() - textOffset);
    else
        textRect.setLeft(Rect.left() + textOffset);

    Canvas.save();
    Canvas.setFont(Control->font());
    QColor textColor = Control->palette().color(QPalette::Active, QPalette::Text);
    QColor brush = Control->palette().color(QPalette::Active, QPalette::Base);
    if (State & odSelected) {
        textColor = Qt::white;
        brush = QColor::fromRgb(kListSelectedColor);
    }
    if ((State & odSelected) && (State & odFocused)) {
        brush = QColor::fromRgb(kListSelectedFocusedColor);
        textColor = Qt::white;
    }
    Canvas.fillRect(Rect, brush);
    Canvas.setPen(textColor);
    ItemText::draw(Canvas, textRect, text, rtlReading, mirrored);
    const int iconLeft = mirrored ? Rect.left() + Rect.width() - textOffset + 2 : Rect.left() + 2;
    Canvas.drawPixmap(iconLeft, Rect.top() + 1, Icon);
    Canvas.restore();
}

int listClientWidthForNewItems(QListWidget* Control, int first, int last) {
    settleLayouts(Control);
    const int frame = 2 * Control->frameWidth();
    const int clientHeight = Control->height() - frame;
    bool bar = false;
    switch (Control->verticalScrollBarPolicy()) {
    case Qt::ScrollBarAlwaysOn:
        bar = true;
        break;
    case Qt::ScrollBarAlwaysOff:
        break;
    default: {
        const HeightTotal& heights = attached<HeightTotal>(Control);
        qint64 total = heights.total();
        for (int row = qMax(first, 0); row <= last && row < Control->count(); ++row)
            total -= heights.counted(Control->item(row));
        bar = total > clientHeight;
    }
    }
    return clientWidth(Control, bar);
}

void MeasureListItem(QListWidget* Control, int Index, int& Height, const QPixmap& Icon) {
    if (Index < 0 || Index >= Control->count())
        return;
    const int width = listClientWidthForNewItems(Control, Index, Index) - (Icon.width() + 4);
    const QString text = Control->item(Index)->text();
    const QFont font = Control->font();
    const std::vector<int>& positions = attached<Arrival>(Control).positionOfRow;
    const qsizetype position = size_t(Index) < positions.size() ? positions[size_t(Index)] : -1;
    int t = 0;
    if (!attached<Premeasured>(Control).take(font, width, text, position, t))
        t = ItemText::height(font, text, width, true);
    Height = t + 4;
    if (Height < Icon.height() + 2)
        Height = Icon.height() + 2;
}

void PremeasureListItems(QListWidget* Control, const QStringList& names, const QPixmap& Icon) {
    Premeasured& ahead = attached<Premeasured>(Control);
    ahead.clear();
    const int threads = int(qBound(1u, std::thread::hardware_concurrency(), 16u));
    // Below a few thousand names the threads cost more than they save.
    if (threads < 2 || names.size() < 4000 || Control->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return;
    settleLayouts(Control);
    ahead.font = Control->font();
    ahead.width = clientWidth(Control, true) - (Icon.width() + 4);
    std::vector<int>& heights = ahead.heights;
    heights.assign(size_t(names.size()), 0);
    std::vector<std::thread> pool;
    const qsizetype chunk = (names.size() + threads - 1) / threads;
    for (qsizetype from = 0; from < names.size(); from += chunk) {
        pool.emplace_back([&, from] {
            // A font of this thread's own: the font engines a font holds belong to one thread.
            QFont font(ahead.font);
            font.setKerning(!ahead.font.kerning());
            font.setKerning(ahead.font.kerning());
            const qsizetype to = qMin(from + chunk, names.size());
            for (qsizetype i = from; i < to; ++i)
                heights[size_t(i)] = ItemText::height(font, names[i], ahead.width, true);
        });
    }
    for (std::thread& t : pool)
        t.join();
    ahead.names = names;
    ahead.taken.assign(size_t(names.size()), false);
}

void AddListItemsInOrder(QListWidget* Control, const QStringList& names, const std::vector<int>& order) {
    QStringList sorted;
    sorted.reserve(qsizetype(order.size()));
    std::vector<int> rows(order.size());
    for (size_t row = 0; row < order.size(); ++row) {
        sorted << names[order[row]];
        rows[size_t(order[row])] = int(row);
    }
    Arrival& arrival = attached<Arrival>(Control);
    arrival.rows = std::move(rows);
    arrival.positionOfRow = order;
    arrival.barWidth = Control->verticalScrollBar()->sizeHint().width();
    Control->insertItems(0, sorted);
    arrival.rows.clear();
    arrival.positionOfRow.clear();
    arrival.barWidth = -1;
}

std::vector<int> rowsAsTheyCame(QListWidget* Control, int first, int last) {
    const Arrival& arrival = attached<Arrival>(Control);
    if (first == 0 && arrival.rows.size() == size_t(last + 1))
        return arrival.rows;
    std::vector<int> rows(size_t(qMax(last - first + 1, 0)));
    std::iota(rows.begin(), rows.end(), first);
    return rows;
}

void RemeasureListItems(QListWidget* ListBox, const QPixmap& Icon) {
    for (int i = 0; i < ListBox->count(); ++i) {
        int discarded = 0;
        MeasureListItem(ListBox, i, discarded, Icon);
    }
    ListBox->viewport()->update();
}

} // namespace zorlant
