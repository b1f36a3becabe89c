/*
 * Drives the real main window and its about box, and checks layout, captions, accessible texts,
 * ways of closing, a custom event and the showing of errors. Message boxes go through one shared
 * responder: a default answer is installed before the first case, and cases that inspect requests
 * put a recording object over it for their own scope. Each case that needs a window builds a new
 * one, so widget state does not carry over, while the environment variables set at the beginning
 * hold for the whole run. Cases that check the state after start-up call FormCreate() themselves
 * before showing the window.
 */
#include "aboutbox.h"
#include "failure.h"
#include "flatbutton.h"
#include "form3.h"
#include "printpreview.h"
#include "rulerpanel.h"
#include "updown.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace zorlant;

namespace {

// Start-up in a folder without archives shows the component's boxes: answer them all with OK so
// nothing blocks; a case that reads the boxes installs its own responder over this one.
void answerEveryBox() {
    // The responder is shared by the whole process and stays in place between cases, so a case
    // that replaces it has to put it back.
    Dialogs::setResponder([](const DialogRequest&) { return DialogAnswer{}; });
}
// Maps the widget's corner into window coordinates, so widgets with different parents can be
// compared. The window must be an ancestor of the widget, as mapTo() requires.
QRect placeIn(const QWidget* w, const QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Records each box request for as long as the object lives, then puts the former responder back.
// The installed lambda holds this object's address, so the object must stay where it was built and
// must not be copied. Cases declare it as a local, which restores the responder even when a failed
// check returns early.
struct Responses {
    QList<DialogRequest> requests;
    // The default result for cases that only count or read requests. A case that has to act on the
    // box assigns its own function.
    std::function<int(const DialogRequest&)> answer = [](const DialogRequest&) {
        return 0;
    };
    Responses() {
        Dialogs::setResponder([this](const DialogRequest& r) {
            // The request is stored before the answer function runs, so it is kept whatever that
            // function does. Only the pointer to a dialog is kept, so it can be followed only
            // while the dialog exists.
            requests.push_back(r);
            return DialogAnswer{answer(r), {}};
        });
    }
    // Although written below the constructor, this initializer runs before the constructor's body,
    // so it captures the old responder and not the one installed there.
    Dialogs::Responder previous = Dialogs::currentResponder();
    ~Responses() { Dialogs::setResponder(previous); }
};
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        answerEveryBox();
        // errorText() expects this same name as the title of the error box.
        QApplication::setApplicationDisplayName(QStringLiteral("Zorlant"));
        qputenv("ZORLANT_CONFIG", "no-such-config-file.conf");
        qputenv("ZORLANT_MAKER_LINE", "Maker Line Ltd.");
        qputenv("ZORLANT_MAKER_TELEPHONE", "0312 555 00 00");
        qputenv("ZORLANT_MAKER_EMAIL", "info@maker.test");
        qputenv("ZORLANT_WEB_SITE_HOST", "www.maker.test");
    }

    void bandsAtStart() {
        // From the sixth start on the web panel is shown: store 5 so this start counts 6.
        {
            // The file lies beside the test program and is truncated, so counts left by earlier
            // runs have no effect. The enclosing block ends before the form is built, which closes
            // the file and flushes the text to disk.
            QFile counter(QCoreApplication::applicationDirPath() + QStringLiteral("/detaz.pxo"));
            QVERIFY(counter.open(QIODevice::WriteOnly | QIODevice::Truncate));
            counter.write("[RaN]\nAdi=5\n");
        }
        TForm3 form(TForm3::Options{false});
        form.FormCreate();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("ab"));
        QCOMPARE(form.objectName(), QStringLiteral("Form3"));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));

        // The element type is spelled out because the members are pointers to different widget
        // classes, from which no common list type could be deduced. On failure the object name
        // tells which widget was wrong.
        for (QWidget* shown :
             std::initializer_list<QWidget*>{form.JvXPContainer1, form.ToolBar1, form.ListBox1,
                                             form.RichEdit1, form.JvXPContainer2, form.StatusBar1})
            QVERIFY2(shown->isVisible(), qPrintable(shown->objectName()));
        for (QWidget* hidden : std::initializer_list<QWidget*>{form.ToolBar2, form.Ruler, form.PrintPreview,
                                                               form.PageNavigator})
            QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
        QVERIFY(!form.Button5->isEnabled());

        // Top bands stack with no gap (the hidden ones take no room); the status bar is at the bottom.
        const QRect bar = placeIn(form.JvXPContainer1, &form);
        const QRect tools = placeIn(form.ToolBar1, &form);
        const QRect list = placeIn(form.ListBox1, &form);
        const QRect editor = placeIn(form.RichEdit1, &form);
        const QRect web = placeIn(form.JvXPContainer2, &form);
        const QRect status = placeIn(form.StatusBar1, &form);
        // QRect::bottom() is top + height - 1, hence the "+ 1" in the checks for touching edges.
        // With the bar's top at 0, its 65 rows end at 64, the tools fill 65 to 97 and the list
        // begins at 98.
        QCOMPARE(bar.height(), 65);
        QCOMPARE(tools.height(), 33);
        QCOMPARE(tools.top(), bar.bottom() + 1);
        QCOMPARE(list.top(), tools.bottom() + 1);
        QCOMPARE(list.width(), 209);
        QCOMPARE(list.left(), 0);
        QCOMPARE(editor.left(), list.right() + 1);
        // The list ends at column 208 and the web panel takes the last 262 columns, so the editor
        // gets the window's width less 209 + 262 = 471.
        QCOMPARE(web.left(), editor.right() + 1);
        QCOMPARE(web.width(), 262);
        QCOMPARE(web.right(), form.width() - 1);
        QCOMPARE(status.height(), 21);
        QCOMPARE(status.bottom(), form.height() - 1);
        QCOMPARE(list.bottom() + 1, status.top());
        QCOMPARE(form.ToolBar1->palette().color(QPalette::Window), QColor(0x70, 0x36, 0x14));

        // Status panels and banner texts.
        QCOMPARE(form.statusPanelText(0), QStringLiteral("     Maker Line Ltd."));
        QCOMPARE(form.StatusPanel0->width(), 250);
        // Start-up opened the concepts and policies section (its archive is missing here).
        QCOMPARE(form.statusPanelText(1), QStringLiteral("VELKUR SİSTEMİ KAVRAM VE POLİTİKALARI"));
        QCOMPARE(form.StaticText1->text(), QStringLiteral(" KAVRAMLARI "));
        QCOMPARE(form.StaticText2->text(), QStringLiteral(" KAVRAMLARI "));
        QCOMPARE(form.Button6->text(), QStringLiteral("Dosya Sil"));
    }

    // The buttons stand edge to edge, so each left is the previous left plus the previous width:
    // 21 + 75 = 96, 96 + 83 = 179, and so on up to 483. Changing one width means changing the left
    // of every row after it.
    void commandBar_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("caption");
        QTest::newRow("JvXPButton6") << "JvXPButton6" << 21 << 75 << "Mali Tablolar";
        QTest::newRow("JvXPButton5") << "JvXPButton5" << 96 << 83 << "Tekdüzen Hesap Planı";
        QTest::newRow("JvXPButton7") << "JvXPButton7" << 179 << 88 << "Velkur Kavram ve Politikaları";
        QTest::newRow("JvXPButton4") << "JvXPButton4" << 267 << 88 << "Dosyalarım";
        QTest::newRow("JvXPButton3") << "JvXPButton3" << 355 << 64 << "Yazdır";
        QTest::newRow("JvXPButton1") << "JvXPButton1" << 419 << 64 << "Yardım";
        QTest::newRow("JvXPButton2") << "JvXPButton2" << 483 << 64 << "Çıkış";
    }
    void commandBar() {
        QFETCH(QString, name);
        QFETCH(int, left);
        QFETCH(int, width);
        QFETCH(QString, caption);
        TForm3 form(TForm3::Options{false});
        // Looks the button up by object name below the bar, so renaming it or moving it to another
        // parent fails the next check. The form is neither shown nor given FormCreate() here, so
        // the constructor alone must set the geometry, caption and font.
        auto* b = form.JvXPContainer1->findChild<FlatButton*>(name);
        QVERIFY(b);
        QCOMPARE(b->geometry(), QRect(left, 0, width, 60));
        QCOMPARE(b->text(), caption);
        // family() returns the family that was asked for, not the one found, so the check does not
        // need Tahoma to be installed. pixelSize() would be -1 if the size had been set in points.
        QCOMPARE(b->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(b->font().pixelSize(), 13);
        QVERIFY(b->font().bold());
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
    }

    // Walks the controls from left to right and compares each with its neighbour. The form is
    // shown first so that its layout has been applied before the positions are read.
    void editorToolBarOrder() {
        TForm3 form(TForm3::Options{false});
        form.FormCreate();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QList<QWidget*> order = {
            form.StaticText1,  form.Edit1,       form.ToolButton3,     form.FontSize,      form.UpDown1,
            form.ItalicButton, form.BoldButton,  form.UnderlineButton, form.BulletsButton, form.LeftAlign,
            form.RightAlign,   form.CenterAlign, form.FontName,        form.Button6};
        // right() is the last column inside a widget, so the strict comparison lets neighbours
        // touch but not overlap. geometry() is relative to the parent, so the test makes sense
        // only while these controls share one.
        for (int i = 1; i < order.size(); ++i)
            QVERIFY2(order[i - 1]->geometry().right() < order[i]->geometry().left(),
                     qPrintable(order[i]->objectName()));
        QCOMPARE(form.StaticText1->size(), QSize(88, 22));
        QCOMPARE(form.Edit1->size(), QSize(189, 22));
        QCOMPARE(form.FontSize->size(), QSize(27, 22));
        QCOMPARE(form.UpDown1->size(), QSize(15, 22));
        QCOMPARE(form.BoldButton->size(), QSize(23, 22));
        QCOMPARE(form.FontName->width(), 141);
        QCOMPARE(form.Button6->size(), QSize(100, 22));
        QVERIFY(!form.Button2->isVisible());
        QVERIFY(!form.Image1->isVisible());
    }

    // Screen readers get each control's caption or text.
    void accessibleTexts() {
        TForm3 form(TForm3::Options{false});
        form.FormCreate();
        // The contents are set after FormCreate(), because start-up writes to the second status
        // panel itself and would replace the text given here.
        form.ListBox1->addItem(QStringLiteral("01-Kavramlar"));
        form.setStatusPanelText(1, QStringLiteral("Temel Kavramlar"));
        form.RichEdit1->setPlainText(QStringLiteral("Metin içeriği"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Qt keeps the returned interface in its own cache, so nothing has to be deleted.
        auto name = [](QObject* o) {
            return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name);
        };
        QCOMPARE(name(form.StaticText1), QStringLiteral(" KAVRAMLARI "));
        QCOMPARE(name(form.StatusPanel0), QStringLiteral("     Maker Line Ltd."));
        QCOMPARE(name(form.StatusPanel1), QStringLiteral("Temel Kavramlar"));
        QCOMPARE(name(form.JvXPButton2), QStringLiteral("Çıkış"));
        QCOMPARE(name(form.Button6), QStringLiteral("Dosya Sil"));
        QCOMPARE(name(form.BoldButton), QStringLiteral("Kalın"));
        // For these two controls only the presence of a name is required, not its wording.
        QVERIFY(!name(form.FontSize).isEmpty());
        QVERIFY(!name(form.FontName).isEmpty());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form.ListBox1);
        bool found = false;
        // Searches all children, so the item's position and any other entries in the list do not
        // matter.
        for (int i = 0; i < list->childCount(); ++i)
            found = found || list->child(i)->text(QAccessible::Name) == QStringLiteral("01-Kavramlar");
        QVERIFY(found);
        // The editor's content is read through the text interface and not as a name; the range
        // from 0 to characterCount() covers all of it.
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(form.RichEdit1)->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("Metin içeriği"));
    }

    void aboutBox() {
        TForm3 form(TForm3::Options{false});
        form.show();
        Responses responses;
        QRect seen[2];
        int shown = 0;
        // Runs while the box is being requested and plays the user's part. The frame is noted
        // before Enter is pressed, since the key closes the box. A dialog of another type, or a
        // box still visible after the key, gives -1 in place of the box's own result.
        responses.answer = [&](const DialogRequest& r) {
            auto* box = qobject_cast<TAboutBox*>(r.dialog);
            if (!box)
                return -1;
            // The remainder keeps the index at 0 or 1, so an unexpected extra request cannot write
            // past the array; the request count below would report it.
            seen[shown++ % 2] = box->frameGeometry();
            // Enter presses "Kapat", which closes the box with the OK result.
            QTest::keyClick(box, Qt::Key_Return);
            return box->isVisible() ? -1 : box->result();
        };
        // Opened twice, because the box has to be centred when it is shown again as well as the
        // first time.
        form.Hakknda2->trigger();
        form.Hakknda2->trigger();
        QCOMPARE(responses.requests.size(), 2);
        QCOMPARE(responses.requests[0].kind, DialogRequest::Kind::Dialog);
        // The box outlives its closing, so the pointer from the first request can still be used to
        // read its result and labels.
        auto* box = qobject_cast<TAboutBox*>(responses.requests[0].dialog);
        QVERIFY(box);
        QCOMPARE(box->result(), 1);
        QCOMPARE(box->windowTitle(), QStringLiteral("Zorlant Hakkında"));
        // Equal minimum and maximum sizes mean that the user cannot resize the box.
        QCOMPARE(box->minimumSize(), QSize(298, 213));
        QCOMPARE(box->maximumSize(), QSize(298, 213));
        QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QPoint screenCentre = box->screen()->availableGeometry().center();
        // Two pixels of slack cover the rounding of centres to whole pixels.
        for (const QRect& g : seen) {
            QVERIFY2(std::abs(g.center().x() - screenCentre.x()) <= 2, "centred across");
            QVERIFY2(std::abs(g.center().y() - screenCentre.y()) <= 2, "centred up and down");
        }
        QCOMPARE(box->OKButton->text(), QStringLiteral("Kapat"));
        QVERIFY(box->OKButton->isDefault());
        QCOMPARE(box->OKButton->geometry(), QRect(111, 180, 75, 25));

        // The spacing in these texts is exact: the comment line has two blanks after "Program" and
        // one after the telephone number.
        const QList<std::pair<QLabel*, QString>> labels = {
            {box->ProductName, QStringLiteral("Velkur Rasto Programı")},
            {box->Version, QStringLiteral("Version 1.0")},
            {box->Copyright, QStringLiteral("Maker Line Ltd.")},
            {box->Comments, QStringLiteral("Program  hakkında bilgi almak için  TEL 0312 555 00 00 ")},
            {box->Label2, QStringLiteral("info@maker.test")},
            {box->Label1, QStringLiteral("http://www.maker.test")},
        };
        for (const auto& [label, text] : labels) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->parentWidget(), box->Panel1);
            QVERIFY(label->font().bold());
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));
        }
        QVERIFY(box->Comments->wordWrap());
        QCOMPARE(box->Comments->width(), 247);
    }

    void laterWindowMakesItsOwnAboutBox() {
        // The box belongs to the window that made it; a later window must not reach the destroyed one.
        Responses responses;
        // Answers without touching the box, because this case is only about which window owns it.
        responses.answer = [](const DialogRequest&) {
            return 1;
        };
        {
            // The inner block destroys the first window before the second is built. From then on
            // the dialog pointer in the first request is dangling, so only the second request's
            // pointer is followed below.
            TForm3 first(TForm3::Options{false});
            first.Hakknda2->trigger();
        }
        TForm3 second(TForm3::Options{false});
        second.Hakknda2->trigger();
        QCOMPARE(responses.requests.size(), 2);
        auto* box = qobject_cast<TAboutBox*>(responses.requests[1].dialog);
        QVERIFY(box);
        // The parent shows that the second window made a new box and did not reuse one from the
        // first.
        QCOMPARE(box->parentWidget(), &second);
        QCOMPARE(box->windowTitle(), QStringLiteral("Zorlant Hakkında"));
    }

    // The number selects the branch of the switch in exitCloses(), so a new row needs its own case
    // there, or the form stays open and the check fails.
    void exitCloses_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("the exit action") << 0;
        QTest::newRow("the command-bar button") << 1;
        QTest::newRow("the menu item") << 2;
        QTest::newRow("Programdank1Click") << 3;
    }
    void exitCloses() {
        QFETCH(int, way);
        Responses responses; // nothing may ask
        TForm3 form(TForm3::Options{false});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Gives the editor text that was never saved, so a question about saving, if one were
        // asked on the way out, would appear among the recorded requests.
        form.RichEdit1->setPlainText(QStringLiteral("unsaved edits"));
        switch (way) {
        case 0:
            form.FileExit1->trigger();
            break;
        case 1:
            QTest::mouseClick(form.JvXPButton2, Qt::LeftButton);
            break;
        case 2:
            form.Exit1->trigger();
            break;
        case 3:
            form.Programdank1Click();
            break;
        }
        QVERIFY(!form.isVisible());
        QVERIFY(responses.requests.isEmpty());
    }

    void message1032EnablesList_data() {
        QTest::addColumn<bool>("posted");
        QTest::newRow("sent") << false;
        QTest::newRow("posted") << true;
    }
    // The same event is delivered in two ways. The list is disabled first, so only the handling of
    // the event can explain its being enabled afterwards.
    void message1032EnablesList() {
        QFETCH(bool, posted);
        TForm3 form(TForm3::Options{false});
        form.ListBox1->setEnabled(false);
        // Qt leaves event types from 1000 (QEvent::User) upwards to applications, so 1032 is User
        // + 32.
        const auto type = QEvent::Type(1032);
        if (posted) {
            // The event queue takes ownership of a posted event and deletes it, so it must come
            // from the heap. Nothing is handled until processEvents() runs, which the check in
            // between confirms.
            QCoreApplication::postEvent(&form, new QEvent(type));
            QVERIFY(!form.ListBox1->isEnabled());
            QCoreApplication::processEvents();
        } else {
            // sendEvent() delivers at once and does not take ownership, so an event on the stack
            // is enough.
            QEvent e(type);
            QCoreApplication::sendEvent(&form, &e);
        }
        QVERIFY(form.ListBox1->isEnabled());
        // Sent again to an enabled list it changes nothing.
        QEvent again(type);
        QCoreApplication::sendEvent(&form, &again);
        QVERIFY(form.ListBox1->isEnabled());
    }

    // A full stop is added only after a final letter or digit. "Hata 3" becomes "Hata 3.", while
    // "Hata (3)", "Hata " and the empty text stay as they are. The row ending in "ş" makes sure
    // that letters outside ASCII count as letters too.
    void errorText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ends in a full stop") << "Dosya okunamadı."
                                             << "Dosya okunamadı.";
        QTest::newRow("ends in a double quote") << "Text not found: \"abc\""
                                                << "Text not found: \"abc\"";
        QTest::newRow("ends in a single quote") << "'12 '"
                                                << "'12 '";
        QTest::newRow("ends in a closing bracket") << "Hata (3)"
                                                   << "Hata (3)";
        QTest::newRow("ends in a letter") << "'x' is not a valid integer value"
                                          << "'x' is not a valid integer value.";
        QTest::newRow("ends in a Turkish letter") << "Dosya silinemedi ş"
                                                  << "Dosya silinemedi ş.";
        QTest::newRow("ends in a digit") << "Hata 3"
                                         << "Hata 3.";
        QTest::newRow("ends in an exclamation mark") << "Dur!"
                                                     << "Dur!";
        QTest::newRow("ends in a blank") << "Hata "
                                         << "Hata ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // The text rule is checked first on its own and then through a thrown Failure, which
        // runGuarded() must catch and turn into exactly one error request carrying the same text.
        QCOMPARE(Dialogs::errorText(message), shown);
        Responses responses;
        runGuarded([&] { throw Failure(message); });
        QCOMPARE(responses.requests.size(), 1);
        QCOMPARE(responses.requests[0].kind, DialogRequest::Kind::Error);
        QCOMPARE(responses.requests[0].title, QStringLiteral("Zorlant"));
        QCOMPARE(responses.requests[0].text, shown);
    }

    void silentAbortShowsNothing() {
        Responses responses;
        // runGuarded() has to stop this exception as well, but without a request; if it got out,
        // the case would fail.
        runGuarded([] { throw SilentAbort(); });
        QVERIFY(responses.requests.isEmpty());
    }

    // An error in a handler bound to a control reaches the box and the program goes on.
    void handlerFailureReachesTheBox() {
        TForm3 form(TForm3::Options{false});
        // Installed after the form is built, so a box raised during construction would not be
        // counted.
        Responses responses;
        // setText() emits its signal at once, so the handler has already failed and been reported
        // when the next line runs. The raw message ends in a letter, so the box shows it with a
        // full stop added.
        form.FontSize->setText(QStringLiteral("abc"));
        QCOMPARE(responses.requests.size(), 1);
        QCOMPARE(responses.requests[0].text, QStringLiteral("'abc' is not a valid integer value."));
        // The rejected text stays in the field and is not put back to an earlier value.
        QCOMPARE(form.FontSize->text(), QStringLiteral("abc"));
        // A valid number raises no box, so the count stays at 1. This also shows that the handler
        // is still connected and working after the failure.
        form.FontSize->setText(QStringLiteral("12"));
        QCOMPARE(responses.requests.size(), 1);
    }
};

// Unlike the test of the name order, this one creates widgets, so it needs the main function that
// sets up an application object first.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
