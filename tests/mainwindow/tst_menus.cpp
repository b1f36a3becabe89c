/*
 * Checks the menus of the main window by what they hold and by the pixels they paint. Each test
 * gets a new window from init(); openPopup() shows its context menu with a chosen item active and
 * returns a picture of it, which the tests sample at offsets from the item's geometry. Captions
 * are compared before and after opening, because the context menu gets its access keys only when
 * it shows. Two tests go round the window's menus: one paints hand-made items straight into an
 * image, the other looks at the picture list itself.
 */
#include "accesskeys.h"
#include "form3.h"
#include "imagelist.h"
#include "itemtext.h"
#include "menupainter.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace zorlant;

namespace {

// Opaque values, alpha FF, because QImage::pixel() returns that alpha for the RGB32 images they
// are compared with. The comparisons are exact, so a sample point has to lie clear of smoothed
// glyph edges.
const QRgb kStrip = 0xFFD1D1D1, kTextArea = 0xFFE1E1E1, kSelection = 0xFFC7CFDC, kNavy = 0xFF000080,
           kGrey = 0xFF808080, kWhite = 0xFFFFFFFF;

// Renders the widget itself rather than the screen, so windows lying over it do not matter. Item
// geometry is used as image coordinates later on, which holds while one widget unit is one pixel.
QImage shot(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Lowest grey level among the pixels of r: the darkest ink there.
int darkest(const QImage& img, const QRect& r) {
    // Starts from white, so an empty rectangle gives 255 and fails the "is dark" checks.
    int least = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            least = qMin(least, qGray(img.pixel(x, y)));
    return least;
}

// Columns of r that hold a pixel other than background.
QRect inkBox(const QImage& img, const QRect& r, QRgb background) {
    // Grows in both directions into the smallest rectangle round the differing pixels. It stays
    // QRect() when there are none, and the tests compare with that to say that nothing was drawn.
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Measures the caption without its access-key marks, as "&Kes" takes no more room than "Kes".
// Blanks are kept and count towards the width.
int textWidth(const QString& caption) {
    return QFontMetrics(systemMenuFont()).horizontalAdvance(ItemText::stripMnemonics(caption).text);
}

} // namespace

class TestMenus : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm3> form;

    // The context menu open at the top-left corner, item active when given.
    QImage openPopup(QAction* active = nullptr) {
        // An open menu is not opened again: a second call only moves the active item, so one test
        // can picture several states of the same menu. A menu that never appears gives a null
        // image.
        QMenu* menu = form->PopupMenu1;
        if (!menu->isVisible()) {
            menu->popup(QPoint(0, 0));
            if (!QTest::qWaitForWindowExposed(menu))
                return {};
        }
        // Null takes the selection away, which gives the picture of a menu with nothing selected.
        menu->setActiveAction(active);
        // Lets the updates caused by the new active item run before the picture is taken.
        QApplication::processEvents();
        return shot(menu);
    }

private slots:
    void init() {
        form = std::make_unique<TForm3>(TForm3::Options{false});
        // Only the main menu is prepared by hand here. The context menu is left to its first
        // opening, which accessKeysGivenWhenMenusShow() relies on.
        form->PrepareOwnerDrawMenus(form->MainMenu1);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() {
        // A failed check leaves a test at once, perhaps with the context menu still open, so it is
        // closed here before the window that owns the tests' actions goes.
        form->PopupMenu1->hide();
        form.reset();
    }

    void accessKeys_data() {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("keyed");
        QTest::newRow("menu bar: blanks kept, a Turkish letter passed over")
            << QStringList{"  Velkur       ", "  Yardım      ", "    Hakkında     ", "  Çıkış           "}
            << QStringList{"  &Velkur       ", "  &Yardım      ", "    &Hakkında     ",
                           "  Çı&kış           "};
        // G, K, Y and T are free when their captions come. "Kopyala" finds K taken and moves on to
        // o, "Kalın Yazı" goes from K to a, and "Ara" then finds A taken and gets r. Upper and
        // lower case count as the same key.
        QTest::newRow("context menu: separators alone, clashing letters move on")
            << QStringList{"Geri Al", "-",          "Kes",        "Kopyala", "Yapıştır",
                           "-",       "Tümünü Seç", "Kalın Yazı", "Ara"}
            << QStringList{"&Geri Al", "-",           "&Kes",        "K&opyala", "&Yapıştır",
                           "-",        "&Tümünü Seç", "K&alın Yazı", "A&ra"};
        // K is reserved although "&Kes" comes second, so existing keys have to be gathered before
        // new ones are given out.
        QTest::newRow("an existing access key is kept and reserved")
            << QStringList{"Kopya", "&Kes"} << QStringList{"K&opya", "&Kes"};
        QTest::newRow("a doubled ampersand counts as an ampersand")
            << QStringList{"A&&B"} << QStringList{"A&&B"};
        // The second caption finds 1 taken by the first and moves on to a; the third has no letter
        // that can serve and comes back unchanged.
        QTest::newRow("digits count, nothing free leaves the caption")
            << QStringList{"1 a", "1a", "ğ ş"} << QStringList{"&1 a", "1&a", "ğ ş"};
    }
    void accessKeys() {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, keyed);
        QCOMPARE(AccessKeys::assign(captions), keyed);
    }

    void accessKeysGivenWhenMenusShow() {
        QCOMPARE(form->Yardm1->text(), QStringLiteral("  &Yardım      "));
        // Still without a key, as the context menu has not been opened in this test.
        QCOMPARE(form->Undo1->text(), QStringLiteral("Geri Al"));
        openPopup();
        QCOMPARE(form->Undo1->text(), QStringLiteral("&Geri Al"));
        QCOMPARE(form->FindFirst1->text(), QStringLiteral("A&ra"));
        form->PopupMenu1->hide();
        openPopup(); // a second opening changes nothing
        QCOMPARE(form->Copy1->text(), QStringLiteral("K&opyala"));
    }

    void accessKeysWorkFromTheKeyboard() {
        // The menus stay Qt's own: Alt and the access key open the drop-down, a letter in an open
        // menu chooses its item.
        QApplication::setActiveWindow(form.get());
        // The editor needs both focus and text for the item to become enabled. Focus and the
        // enabled state may follow later, hence the waiting checks.
        form->RichEdit1->setFocus();
        QTRY_VERIFY(form->RichEdit1->hasFocus());
        form->RichEdit1->setPlainText(QStringLiteral("Bir iki"));
        QTRY_VERIFY(form->Font1->isEnabled());
        openPopup();
        QSignalSpy chosen(form->Font1, &QAction::triggered);
        // T is the key given to "Tümünü Seç" on opening. The signal shows that the item was
        // chosen, the selection below that it did its work.
        QTest::keyClick(form->PopupMenu1, Qt::Key_T);
        QTRY_COMPARE(chosen.count(), 1);
        QVERIFY(form->RichEdit1->textCursor().hasSelection());
        QTRY_VERIFY(!form->PopupMenu1->isVisible());

        // V comes from the first menu-bar caption, "  &Velkur       ".
        QTest::keyClick(form.get(), Qt::Key_V, Qt::AltModifier);
        QTRY_VERIFY(form->AnaMen1Menu->isVisible());
        // cleanup() closes only the context menu, so the drop-down has to be closed here.
        QTest::keyClick(form->AnaMen1Menu, Qt::Key_Escape);
        QTRY_VERIFY(!form->AnaMen1Menu->isVisible());
    }

    void separatorsAloneGetTheOnePixelBitmap() {
        const QList<QAction*> all = {
            form->AnaMen1, form->Anonimzorlant1, form->Limitedzorlant1, form->Kooperatifler1,
            form->Yardm1,  form->Hakknda2,       form->Exit1,           form->Undo1,
            form->N3,      form->Cut1,           form->Copy1,           form->Paste1,
            form->N6,      form->Font1,          form->Bold1,           form->FindFirst1};
        for (QAction* a : all) {
            QVERIFY2(a->property(menuprop::OwnerDraw).toBool(), qPrintable(a->objectName()));
            // A property that was never set converts to a null image, which is what the ordinary
            // items must have.
            const QImage bitmap = a->property(menuprop::Bitmap).value<QImage>();
            if (a == form->N3 || a == form->N6) {
                QCOMPARE(bitmap.size(), QSize(1, 1));
                QCOMPARE(bitmap.pixel(0, 0), kWhite);
            } else {
                QVERIFY2(bitmap.isNull(), qPrintable(a->objectName()));
            }
        }
    }

    void itemSizes() {
        openPopup();
        QMenu* menu = form->PopupMenu1;
        // The widest item sets the width of them all: 16 for the picture, 15 between, the text and
        // 7 at the end. A text of 100 pixels gives 138. The shortcut text is measured as part of
        // the caption, not as a column of its own.
        int widest = 0;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                widest = qMax(widest, 16 + 15 + textWidth(a->text() + menuShortcutText(a)) + 7);
        QCOMPARE(menuShortcutText(form->Cut1), QStringLiteral("Ctrl+X"));
        QCOMPARE(menuShortcutText(form->Copy1), QStringLiteral("Ctrl+C"));
        QCOMPARE(menu->actionGeometry(form->Undo1).height(), 19);
        QCOMPARE(menu->actionGeometry(form->N3).height(), 8);
        QCOMPARE(menu->actionGeometry(form->Undo1).width(), widest);
        QCOMPARE(menu->actionGeometry(form->N6).width(), widest);
        // menu-bar items: picture width + caption + 7, as high as the bar
        QMenuBar* bar = form->MainMenu1;
        for (QAction* a : {form->AnaMen1, form->Yardm1, form->Hakknda2, form->Exit1}) {
            // The 15 pixels of the drop-down items are not added here; the blanks in the captions
            // are measured and widen the item instead.
            QCOMPARE(bar->actionGeometry(a).width(), 16 + textWidth(a->text()) + 7);
            QCOMPARE(bar->actionGeometry(a).height(), bar->actionGeometry(form->AnaMen1).height());
        }
        // QRect::right() is the last column inside the item, so the next item starts one further
        // on, without a gap.
        QCOMPARE(bar->actionGeometry(form->Yardm1).left(), bar->actionGeometry(form->AnaMen1).right() + 1);
    }

    void contextMenuItems() {
        // The editor focused, its text bold, nothing selected: "Kes" is disabled, "Tümünü Seç"
        // enabled and "Kalın Yazı" checked.
        QMenu* menu = form->PopupMenu1;
        QApplication::setActiveWindow(form.get());
        form->RichEdit1->setFocus();
        QTRY_VERIFY(form->RichEdit1->hasFocus());
        form->RichEdit1->setPlainText(QStringLiteral("Kalın metin"));
        // This cursor works on the document apart from the editor's own. Moving it to position 3
        // drops the selection but leaves it inside bold text, and only setTextCursor() hands that
        // state to the editor.
        QTextCursor c(form->RichEdit1->document());
        c.select(QTextCursor::Document);
        QTextCharFormat heavy;
        heavy.setFontWeight(QFont::Bold);
        c.mergeCharFormat(heavy);
        c.setPosition(3);
        form->RichEdit1->setTextCursor(c);
        openPopup();
        QVERIFY(!form->Cut1->isEnabled());
        QVERIFY(form->Font1->isEnabled());
        QVERIFY(form->Bold1->isChecked());
        QVERIFY(!form->Paste1->isChecked());
        // The menu is already open, so this only makes the disabled item active.
        QImage img = openPopup(form->Cut1);
        QVERIFY(!img.isNull());
        const QRect cut = menu->actionGeometry(form->Cut1);
        const QPoint o = cut.topLeft();

        // Disabled and selected: the selection fill, the navy frame on the text area, grey text.
        QCOMPARE(img.pixel(o + QPoint(cut.width() - 6, cut.height() - 3)), kSelection);
        QCOMPARE(img.pixel(o + QPoint(cut.width() / 2, 0)), kNavy);
        QCOMPARE(img.pixel(o + QPoint(cut.width() / 2, cut.height() - 1)), kNavy);
        // The strip takes columns 0 to 19, so the frame's left side is column 20; column 19 below
        // must still show the strip.
        QCOMPARE(img.pixel(o + QPoint(20, cut.height() / 2)), kNavy);
        QCOMPARE(img.pixel(o + QPoint(cut.width() - 1, cut.height() / 2)), kNavy);
        QCOMPARE(img.pixel(o + QPoint(19, cut.height() / 2)), kStrip);
        // The inside of the frame: 21 columns off the left, one off the right, one row off the top
        // and bottom.
        const QRect cutText(o.x() + 21, o.y() + 1, cut.width() - 22, cut.height() - 2);
        // Two limits tell grey text from black and from none. The selection fill has grey level
        // 206, above 0xB8 (184), so a darker pixel must be text, while black text would fall below
        // 0x70.
        QVERIFY(darkest(img, cutText) >= 0x70);
        QVERIFY(darkest(img, cutText) < 0xB8);
        // the caption from left + 20 (after one blank), its shortcut text at the right edge
        const QRect ink = inkBox(img, cutText, kSelection);
        QVERIFY(ink.left() > o.x() + 20 && ink.left() < o.x() + 30);
        QVERIFY(ink.right() > o.x() + cut.width() - 14);
        QVERIFY(ink.top() < o.y() + 6); // drawn from the top edge, not centred

        // Enabled and not selected: text area colour, black text; selected: black text on the fill.
        const QRect all = menu->actionGeometry(form->Font1);
        QCOMPARE(img.pixel(all.topLeft() + QPoint(all.width() - 3, all.height() - 2)), kTextArea);
        QVERIFY(darkest(img, all.adjusted(21, 1, -1, -1)) < 0x40);
        // This picture, with "Tümünü Seç" selected, also serves the checks below, whose items are
        // not selected in it.
        img = openPopup(form->Font1);
        QCOMPARE(img.pixel(all.topLeft() + QPoint(all.width() - 6, all.height() - 3)), kSelection);
        QVERIFY(darkest(img, all.adjusted(21, 1, -1, -1)) < 0x40);

        // Checked: a grey frame round the strip, nothing else; the unchecked item has none.
        const QRect bold = menu->actionGeometry(form->Bold1);
        // The middle of each side of the 20-pixel strip is sampled: top, left, right and bottom.
        QCOMPARE(img.pixel(bold.topLeft() + QPoint(10, 0)), kGrey);
        QCOMPARE(img.pixel(bold.topLeft() + QPoint(0, 9)), kGrey);
        QCOMPARE(img.pixel(bold.topLeft() + QPoint(19, 9)), kGrey);
        QCOMPARE(img.pixel(bold.topLeft() + QPoint(10, bold.height() - 1)), kGrey);
        const QRect paste = menu->actionGeometry(form->Paste1);
        QCOMPARE(img.pixel(paste.topLeft() + QPoint(10, 0)), kStrip);
        QCOMPARE(img.pixel(paste.topLeft() + QPoint(0, 9)), kStrip);

        // Pictures at strip left + 2, top + 1; their white surround shows the strip.
        const QRect undo = menu->actionGeometry(form->Undo1);
        // A 16 by 16 picture at this offset covers columns 2 to 17 and rows 1 to 16.
        QCOMPARE(img.pixel(undo.topLeft() + QPoint(2, 1)), kStrip);
        QVERIFY(inkBox(img, QRect(undo.left() + 2, undo.top() + 1, 16, 16), kStrip).isValid());
        // The picture's ink must not reach columns 0 and 1. Rectangles that do not overlap
        // intersect to QRect().
        QCOMPARE(inkBox(img, QRect(undo.left(), undo.top(), 20, undo.height()), kStrip) &
                     QRect(undo.left(), undo.top(), 2, undo.height()),
                 QRect());
    }

    void separator() {
        QMenu* menu = form->PopupMenu1;
        const QImage img = openPopup();
        for (QAction* sep : {form->N3, form->N6}) {
            const QRect r = menu->actionGeometry(sep);
            const QPoint o = r.topLeft();
            QCOMPARE(r.height(), 8);
            // the line at top + 4, showing from left + 20 to right - 3 in the strip's colour
            QCOMPARE(img.pixel(o + QPoint(20, 4)), kStrip);
            QCOMPARE(img.pixel(o + QPoint(r.width() / 2, 4)), kStrip);
            QCOMPARE(img.pixel(o + QPoint(r.width() - 3, 4)), kStrip);
            // The column after the line's end and the rows above and below it keep the background,
            // so the line is one pixel high and stops short of the edge.
            QCOMPARE(img.pixel(o + QPoint(r.width() - 2, 4)), kTextArea);
            QCOMPARE(img.pixel(o + QPoint(r.width() / 2, 3)), kTextArea);
            QCOMPARE(img.pixel(o + QPoint(r.width() / 2, 5)), kTextArea);
            // the one white pixel of its bitmap, opaque
            QCOMPARE(img.pixel(o + QPoint(2, 1)), kWhite);
            // The neighbours to the right and below keep the strip's colour, so the bitmap is
            // drawn at its own size and not stretched.
            QCOMPARE(img.pixel(o + QPoint(3, 1)), kStrip);
            QCOMPARE(img.pixel(o + QPoint(2, 2)), kStrip);
            QCOMPARE(img.pixel(o + QPoint(21, 2)), kTextArea); // no caption drawn
        }
    }

    void menuBarItems() {
        QMenuBar* bar = form->MainMenu1;
        QImage img = shot(bar);
        const QRect help = bar->actionGeometry(form->Yardm1);
        // not selected: the whole item in the strip colour, the picture on the strip
        QCOMPARE(img.pixel(help.topLeft() + QPoint(help.width() - 2, help.height() - 2)), kStrip);
        QCOMPARE(img.pixel(help.topLeft() + QPoint(19, help.height() - 2)), kStrip);
        QVERIFY(inkBox(img, QRect(help.left() + 2, help.top() + 1, 16, 16), kStrip).isValid());
        QVERIFY(darkest(img, help.adjusted(21, 0, -1, 0)) < 0x40);
        // picture 39's see-through colour is its dark grey corner: the white under its mask shows
        const QRect exit = bar->actionGeometry(form->Exit1);
        // These are the picture's pixels (0, 0) and (0, 15). As artwork() shows, the first is
        // transparent and the second opaque and dark, yet on the bar the first comes out white and
        // the second lets the strip through.
        QCOMPARE(img.pixel(exit.topLeft() + QPoint(2, 1)), kWhite);
        QCOMPARE(img.pixel(exit.topLeft() + QPoint(2, 16)), kStrip);

        // selected (its drop-down open): only the part right of the strip takes the selection
        bar->setActiveAction(form->AnaMen1);
        // Making a menu-bar item active opens its drop-down, perhaps not at once.
        QTRY_VERIFY(form->AnaMen1Menu->isVisible());
        QApplication::processEvents();
        img = shot(bar);
        const QRect top = bar->actionGeometry(form->AnaMen1);
        QCOMPARE(img.pixel(top.topLeft() + QPoint(top.width() - 4, top.height() - 3)), kSelection);
        QCOMPARE(img.pixel(top.topLeft() + QPoint(top.width() / 2, 0)), kNavy);
        QCOMPARE(img.pixel(top.topLeft() + QPoint(20, top.height() / 2)), kNavy);
        QCOMPARE(img.pixel(top.topLeft() + QPoint(19, top.height() - 2)), kStrip);
        QCOMPARE(img.pixel(top.topLeft() + QPoint(0, top.height() - 2)), kStrip);
        // the drop-down's items are those of the main menu, drawn the same way
        QImage drop = shot(form->AnaMen1Menu);
        const QRect first = form->AnaMen1Menu->actionGeometry(form->Anonimzorlant1);
        QCOMPARE(first.height(), 19);
        QCOMPARE(drop.pixel(first.topLeft() + QPoint(first.width() - 3, first.height() - 2)), kTextArea);
        QCOMPARE(drop.pixel(first.topLeft() + QPoint(0, first.height() - 1)), kStrip);
        form->AnaMen1Menu->hide();
    }

    void variantsOfOneItem() {
        // Items the window's menus do not have: a default item, a picture index outside the list,
        // and a menu that reads right to left.
        ImageList images;
        // The item only points to the picture list, so the list is declared first and outlives it.
        MenuItemView item;
        item.caption = QStringLiteral("Iiii");
        item.menuImages = &images;
        auto paint = [](const MenuItemView& v) {
            QImage img(120, 19, QImage::Format_RGB32);
            // Magenta is none of the expected colours, so an area left unpainted would show up as
            // ink.
            img.fill(Qt::magenta);
            QPainter p(&img);
            p.setFont(systemMenuFont());
            paintMenuItem(v, p, img.rect(), false);
            return img;
        };
        // The list ends at 47. An index beyond it must leave the strip empty and still draw the
        // caption.
        item.imageIndex = 99;
        QImage img = paint(item);
        QCOMPARE(inkBox(img, QRect(0, 0, 20, 19), kStrip), QRect());
        const QRect plain = inkBox(img, QRect(20, 0, 100, 19), kTextArea);
        QVERIFY(plain.left() > 20);

        MenuItemView def = item;
        def.isDefault = true;
        img = paint(def);
        // A default item's caption has a second copy one pixel right and down. The ink therefore
        // starts at the same corner and ends one pixel further both ways, with the darkest pixels
        // still black.
        const QRect shadowed = inkBox(img, QRect(20, 0, 100, 19), kTextArea);
        QCOMPARE(shadowed.topLeft(), plain.topLeft());
        QCOMPARE(shadowed.bottomRight(), plain.bottomRight() + QPoint(1, 1));
        QVERIFY(darkest(img, shadowed) < 0x40);

        MenuItemView rtl = item;
        rtl.imageIndex = 8;
        rtl.rightToLeft = true;
        img = paint(rtl);
        // Everything is mirrored in the 120-pixel width, column x going to 119 - x. The strip
        // moves to columns 100 to 119, and the picture's columns 2 to 17 become 117 to 102.
        QCOMPARE(img.pixel(119, 18), kStrip);
        QCOMPARE(img.pixel(100, 18), kStrip);
        QCOMPARE(img.pixel(99, 18), kTextArea);
        QVERIFY(inkBox(img, QRect(102, 1, 16, 16), kStrip).isValid());
        const QRect ink = inkBox(img, QRect(0, 0, 100, 19), kTextArea);
        // The caption now starts from the right, next to the strip.
        QVERIFY(ink.right() > 90);
    }

    void artwork() {
        // The pictures the menus and the tool bar name, all 48 present, with a mask.
        ImageList images;
        QCOMPARE(images.count(), 48);
        for (int i = 0; i < 48; ++i) {
            const QImage pic = images.picture(i).toImage();
            QCOMPARE(pic.size(), QSize(16, 16));
            // Background 0 is a fully transparent pixel, so a valid box means that the picture has
            // something visible in it.
            QVERIFY2(!pic.isNull() && inkBox(pic, pic.rect(), 0).isValid(), qPrintable(QString::number(i)));
        }
        const QImage disc = images.picture(39).toImage();
        // The lower left corner is opaque and dark, the upper left one transparent; menuBarItems()
        // depends on both.
        QCOMPARE(qAlpha(disc.pixel(0, 15)), 255);
        QVERIFY(qGray(disc.pixel(0, 15)) < 0x60);
        QCOMPARE(qAlpha(disc.pixel(0, 0)), 0);
        QVERIFY(!form->windowIcon().isNull());
        QVERIFY(!form->BoldButton->icon().isNull());
    }
};

// Makes the QApplication that widgets need and runs the private slots as tests. The moc output is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
