// Reading a document into the editor.
#include "form3.h"

namespace zorlant {

void TForm3::bindReading() {}

void TForm3::ListBox1Click(QObject*) {}
void TForm3::UnzipToRichEdit(const QString&) {}
void TForm3::Button8Click(QObject*) {}
void TForm3::ShowStartDocument() {}
void TForm3::LoadEditorFromStream(archive::ZipStream*) {}

} // namespace zorlant
