/*
 * Builds a fixed-size dialog of labels in a sunken frame with one closing button, and centres it
 * on the primary screen at each showing. The constructor lays everything out once in pixels,
 * taking some of the texts from Settings; showEvent then moves the finished window. The rest of
 * the program reaches the dialog through a guarded pointer, which turns null when the dialog is
 * destroyed.
 */
#include "aboutbox.h"

#include "settings.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace zorlant {

QPointer<TAboutBox> AboutBox;

namespace {
// Sized in pixels, not points, so the text keeps its proportion to the fixed pixel geometry below
// whatever the screen's DPI.
QFont sansSerif(int pixelSize, bool bold) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}
} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Zorlant Hakkında"));
    // setWindowFlags replaces the whole set, so Qt::Dialog has to be repeated; CustomizeWindowHint
    // drops the default decorations, so the title and close button are asked for by name.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(298, 213);
    setFont(sansSerif(11, false));
    setAutoFillBackground(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 161);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);

    const QFont labelFont = sansSerif(13, true);
    // Labels are children of Panel1, which owns them, so left and top count from the panel's
    // corner, not the dialog's. No layout manages them, hence adjustSize.
    auto makeLabel = [&](const char* name, int left, int top, const QString& text) {
        auto* label = new QLabel(text, Panel1);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(labelFont);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
        label->setPalette(pal);
        label->move(left, top);
        label->adjustSize();
        return label;
    };
    ProductName = makeLabel("ProductName", 48, 8, QStringLiteral("Velkur Rasto Programı"));
    Version = makeLabel("Version", 96, 24, QStringLiteral("Version 1.0"));
    Copyright = makeLabel("Copyright", 48, 40, Settings::makerLine());
    Comments = makeLabel("Comments", 16, 64,
                         QStringLiteral("Program  hakkında bilgi almak için  TEL ") +
                             Settings::makerTelephone() + QLatin1Char(' '));
    // Wrapping is switched on before heightForWidth, so the height is that of the text broken at
    // 247 pixels.
    Comments->setWordWrap(true);
    Comments->setFixedWidth(247);
    Comments->setFixedHeight(Comments->heightForWidth(247));
    Label2 = makeLabel("Label2", 56, 104, Settings::makerEmail());
    Label1 = makeLabel("Label1", 32, 128, QStringLiteral("http://") + Settings::webSiteHost());

    OKButton = new QPushButton(QStringLiteral("Kapat"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Centred by hand: 111 + 75 = 186 leaves 112 of the 298 pixels on the right.
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept); // result 1, the OK result
}

void TAboutBox::showEvent(QShowEvent* event) {
    // Centred on the screen at every showing.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The position of a window is that of its frame: centre the frame.
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(),
                                 screen->availableGeometry())
                 .topLeft());
    }
    QDialog::showEvent(event);
}

} // namespace zorlant
