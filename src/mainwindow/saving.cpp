// Saving and deleting the user's documents.
#include "dialogs.h"
#include "failure.h"
#include "form3.h"
#include "rtf.h"
#include "savefolder.h"
#include "savename.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <cerrno>
#include <cstring>

namespace zorlant {

namespace {

const QString NamePrompt = QStringLiteral("Saklanacak dosya adını buraya giriniz");
const QString SavedCaption = QStringLiteral("VELKUR EĞİTİM PROGRAMI");
const QString DeletedPrompt = QStringLiteral("Dosya silindi");

Failure cannotCreate(const QString& path, const QString& reason) {
    return Failure(
        QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
}

// The system's temporary folder, where each save makes its own folder. Qt gives an empty name for
// a temporary folder that does not exist, and a folder made from that name would land in the root
// folder: a missing temporary folder fails the save instead.
QString temporaryFolder(const QString& component) {
    const QString folder = QDir::tempPath();
    if (!folder.isEmpty())
        return folder;
    QString configured = qEnvironmentVariable("TMPDIR");
    if (configured.isEmpty())
        configured = QStringLiteral("/tmp");
    throw cannotCreate(configured + QLatin1Char('/') + component,
                       QString::fromLocal8Bit(std::strerror(ENOENT)));
}

// A click on the name prompt: the line edit places its cursor first, then the handler selects.
class PromptClick final : public QObject {
public:
    explicit PromptClick(TForm3* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_resending || watched != m_form->Edit1 || event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        m_resending = true;
        QCoreApplication::sendEvent(watched, event);
        m_resending = false;
        runGuarded([this] { m_form->Edit1Change(m_form->Edit1); });
        return true;
    }

private:
    TForm3* m_form;
    bool m_resending = false;
};

// A text the program puts into the prompt is shown from its start, as a user reads it; a line edit
// would otherwise scroll to its end, and the prompt is too narrow for its own initial text.
void setPrompt(QLineEdit* prompt, const QString& text) {
    prompt->setText(text);
    prompt->setCursorPosition(0);
}

} // namespace

void TForm3::bindSaving() {
    Edit1->setCursorPosition(0);
    Edit1->installEventFilter(new PromptClick(this));
    bind(ToolButton3, &QAbstractButton::clicked, &TForm3::ToolButton3Click);
    bind(Button6, &QAbstractButton::clicked, &TForm3::Button6Click);
}

void TForm3::Edit1Change(QObject*) {
    Edit1->selectAll();
}

void TForm3::ToolButton3Click(QObject*) {
    ZipCommand command(*this);
    zipToRichEdit();
    setWindowTitle(SavedCaption);
    setPrompt(Edit1, NamePrompt);
    // Opening the personal section replaces the editor's text: only when that text is stored. A
    // text changed meanwhile (typed, or kept by a save that failed during this one) stays too.
    if (m_saveStored && !RichEdit1->document()->isModified())
        SpeedButton6Click(RichEdit1);
}

void TForm3::zipToRichEdit() {
    m_saveStored = false;
    const QString name = Edit1->text(); // read once: typing during the add changes nothing here
    ZipCommand command(*this);
    ZipMaster1->setZipFileName(PersonalArchive);

    const QString temporary = temporaryFolder(SaveName::finalComponent(name));
    // A folder of this save's own, so that writing and removing the file can touch nothing else.
    QTemporaryDir folder(SaveFolder::pattern(temporary));
    const QString component = SaveName::finalComponent(name);
    const QString base = folder.isValid() ? folder.path() : QDir::tempPath();
    const QString path = base + QLatin1Char('/') + component;
    if (!folder.isValid())
        throw cannotCreate(path, folder.errorString());
    if (!SaveName::namesFile(component))
        throw cannotCreate(path, QString::fromLocal8Bit(std::strerror(EISDIR)));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw cannotCreate(path, file.errorString());
        const QByteArray rtf = richtext::writeRtf(*RichEdit1->document());
        if (file.write(rtf) != rtf.size() || !file.flush())
            throw cannotCreate(path, file.errorString());
    }

    const SaveFolder held(folder.path()); // and the folders of killed saves go
    SetFileName(name);
    RichEdit1->document()->setModified(false);
    ZipMaster1->fSpecArgs().clear();
    ZipMaster1->fSpecArgs().append(path);
    ZipMaster1->setAddOptions(archive::AddEncrypt);
    ZipMaster1->setPassword(Settings::archivePassword());
    const int messagesBefore = m_zipMessages;
    const int result = ZipMaster1->addFiles();
    m_saveStored = result == 0;
    if (!m_saveStored)
        RichEdit1->document()->setModified(true); // the text in the editor is not stored anywhere
    if (!m_saveStored && m_zipMessages == messagesBefore) {
        // The component said nothing (a refusal while it was busy, or a failure it only numbers):
        // the user must know that the text in the editor is not stored.
        Dialogs::message(
            result == archive::ZipMaster::BusyRefused
                ? QStringLiteral("Error - the archive is busy, \"%1\" was not stored!").arg(component)
                : QStringLiteral("Error %1 - \"%2\" was not stored!").arg(result).arg(component));
    }
    // The folder and the file in it go when `folder` does.
}

void TForm3::SetFileName(const QString& name) {
    CurrentFileName = name;
    // A "[*]" in a title is Qt's marker of unsaved changes; doubled, it shows as typed.
    QString shown = SaveName::finalComponent(name);
    shown.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(QStringLiteral("%1 - %2").arg(shown, Dialogs::title()));
}

void TForm3::Button6Click(QObject*) {
    // Only the focused entry, only when it is selected, only in the personal section.
    const QListWidgetItem* current = ListBox1->currentItem();
    if (Edit2->text() != PersonalArchive || !current || !current->isSelected())
        return;
    const QString name = current->text();
    ZipCommand command(*this);
    ZipMaster1->setZipFileName(PersonalArchive);
    ZipMaster1->fSpecArgs().clear();
    ZipMaster1->fSpecArgs().append(name);
    bool raised = false;
    int result = 0;
    try {
        result = ZipMaster1->deleteEntries();
    } catch (...) {
        raised = true;
        Dialogs::message(QStringLiteral("Dosya Silinemedi"));
    }
    SpeedButton6Click(RichEdit1);
    if (!raised && result == 0)
        setPrompt(Edit1, DeletedPrompt);
}

bool TForm3::CheckFileSave() {
    if (!RichEdit1->document()->isModified())
        return true;
    const int answer =
        Dialogs::confirm(QStringLiteral("Değişiklikleri kayıt edecekmisiniz %1?").arg(CurrentFileName));
    // Yes and Cancel stop the calling command without a message.
    if (answer != QMessageBox::No)
        throw SilentAbort();
    return true;
}

} // namespace zorlant
