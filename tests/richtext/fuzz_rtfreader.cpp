// libFuzzer target: the reader must end cleanly on any bytes, within its memory ceiling, and what
// the writer makes of the result must read again.
#include "readmemory.h"
#include "rtf.h"
#include "rtflimits.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Fuzz inputs start with the RTF magic most of the time, so the reader gets past it.
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.startsWith("{\\rtf") && !(size > 0 && data[0] == 'P'))
        bytes.prepend("{\\rtf1 ");
    QTextDocument doc;
#ifdef ZORLANT_ASAN
    const auto base = readmemory::start();
#endif
    const richtext::LoadResult r = richtext::loadDocument(bytes, doc);
#ifdef ZORLANT_ASAN
    const qint64 peak = readmemory::peakSince(base);
    if (peak > richtext::readMemoryCeiling(bytes.size())) {
        fprintf(stderr, "reading %lld bytes took %lld bytes, over the ceiling of %lld\n", (long long)bytes.size(),
                (long long)peak, (long long)richtext::readMemoryCeiling(bytes.size()));
        abort();
    }
#endif
    if (r.kind == richtext::LoadKind::Failed)
        return 0;
    const QByteArray written = richtext::writeRtf(doc);
    QTextDocument again;
    QString error;
    if (!richtext::readRtf(written, again, &error))
        abort(); // the writer made something its own reader refuses
    return 0;
}
