// Owner-drawn menus.
#include "accesskeys.h"
#include "form3.h"
#include "imagelist.h"
#include "menupainter.h"
#include "menustyle.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace zorlant {

namespace {

// Runs a callback when the watched widget is about to be shown for the first time.
class FirstShow : public QObject {
public:
    FirstShow(std::function<void()> callback, QObject* parent)
        : QObject(parent), m_callback(std::move(callback)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            m_callback();
        }
        return false;
    }

private:
    std::function<void()> m_callback;
};

// The menu system's access keys for the items of one menu, given just before it shows.
void giveAccessKeys(QWidget* menu) {
    const QList<QAction*> items = menu->actions();
    QStringList captions;
    for (const QAction* a : items)
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    const QStringList keyed = AccessKeys::assign(captions);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!items[i]->isSeparator() && keyed[i] != captions[i])
            items[i]->setText(keyed[i]);
}

void collectItems(const QList<QAction*>& actions, QList<QAction*>& out) {
    for (QAction* a : actions) {
        out.append(a);
        if (a->menu())
            collectItems(a->menu()->actions(), out);
    }
}

} // namespace

void TForm3::bindMenus() {
    // Pictures of the items, by their index in the image list.
    const std::pair<QAction*, int> pictures[] = {
        {AnaMen1, 47}, {Anonimzorlant1, 43}, {Limitedzorlant1, 44}, {Kooperatifler1, 45},
        {Yardm1, 38},  {Hakknda2, 40},       {Exit1, 39},           {Undo1, 22},
        {N3, -1},      {Cut1, 23},           {Copy1, 25},           {Paste1, 25},
        {N6, -1},      {Font1, 13},          {Bold1, 26},           {FindFirst1, 8},
    };
    for (const auto& [item, index] : pictures)
        item->setProperty(menuprop::ImageIndex, index);
    const QVariant images = QVariant::fromValue<const ImageList*>(ImageList1);
    MainMenu1->setProperty(menuprop::Images, images);
    PopupMenu1->setProperty(menuprop::Images, images);
    AnaMen1->setProperty(menuprop::SubMenuImages, images);

    // Both menus are owner-drawn: their items are measured as owner-drawn items from the start and
    // painted by the handler that start-up binds.
    auto* style =
        new OwnerDrawMenuStyle([this](QAction* item, QPainter& canvas, const QRect& rect, bool selected) {
            if (!item->property(menuprop::OwnerDraw).toBool())
                return false;
            runGuarded([&] { DrawItem(item, canvas, rect, selected); });
            return true;
        });
    style->setParent(this);
    for (QWidget* menu : std::initializer_list<QWidget*>{MainMenu1, AnaMen1Menu, PopupMenu1}) {
        menu->setStyle(style);
        menu->setFont(systemMenuFont());
    }

    // Access keys: the menu bar's when it is first shown, a menu's each time it opens.
    MainMenu1->installEventFilter(new FirstShow([this] { giveAccessKeys(MainMenu1); }, this));
    for (QMenu* menu : {AnaMen1Menu, PopupMenu1})
        connect(menu, &QMenu::aboutToShow, this, [menu] { giveAccessKeys(menu); });

    // The program's icon.
    setWindowIcon(QIcon(QStringLiteral(":/images/zorlant.png")));
}

void TForm3::PrepareOwnerDrawMenus(QMenuBar* Menu) {
    QImage bitmap(1, 1, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QList<QAction*> items;
    collectItems(MainMenu1->actions(), items);
    collectItems(PopupMenu1->actions(), items);
    for (QAction* item : items) {
        item->setProperty(menuprop::OwnerDraw, true);
        const MenuItemView view = menuItemView(item);
        if (view.imageIndex == -1 && view.bitmap.width() == 0 && Menu &&
            view.parentName != Menu->objectName())
            item->setProperty(menuprop::Bitmap, bitmap.copy());
    }
    MainMenu1->update();
}

void TForm3::DrawItem(QAction* Sender, QPainter& ACanvas, const QRect& ARect, bool Selected) {
    DrawMenuItem(Sender, ACanvas, ARect, Selected);
}

} // namespace zorlant
