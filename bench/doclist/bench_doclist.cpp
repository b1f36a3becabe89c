// Times opening a section of many entries in the real window: the zip component reads the
// directory, the list takes the names in order and measures each new item, and the list is laid
// out and painted once. Beside it, in the same run and on the same archive: the component's
// directory read alone, and a plain list given the same names in order without measuring, one by
// one at their sorted places and, sorted once, in one step.
// Sizes 10,000, 30,000 and 100,000 entries, names in sorted and in shuffled archive order; each
// figure is the median of several rounds run alternately, with the lowest and highest beside it.
// Build with CMAKE_BUILD_TYPE=Release for figures worth quoting.
#include "dialogs.h"
#include "form3.h"
#include "nameorder.h"
#include "zipmaster.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <zip.h>

using namespace zorlant;

namespace {

struct Spread {
    double median, low, high;
};

Spread spreadOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

double timeMs(const std::function<void()>& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Entry names like a section's: numbered titles, one in four long enough to wrap in the list.
QStringList entryNames(int count, bool shuffled) {
    static const char* words[] = {"Hesap", "Bilanço", "Gelir",  "Gider",   "Dönem",   "Kayıt",     "Vergi",
                                  "Tutar", "Borç",    "Alacak", "Sermaye", "Stoklar", "Amortisman"};
    QRandomGenerator rng(20240611);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString name = QStringLiteral("%1 ").arg(i, 6, 10, QLatin1Char('0'));
        const int n = (i % 4 == 0) ? 7 : 2;
        for (int w = 0; w < n; ++w)
            name += QString::fromUtf8(words[rng.bounded(int(std::size(words)))]) + QLatin1Char(' ');
        names << name.trimmed();
    }
    if (shuffled)
        std::shuffle(names.begin(), names.end(), rng);
    return names;
}

bool makeArchive(const QString& path, const QStringList& names) {
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    if (!za)
        return false;
    static const char body[] = "{\\rtf1\\ansi kayit\\par}";
    for (const QString& name : names) {
        zip_source_t* src = zip_source_buffer(za, body, sizeof body - 1, 0);
        const zip_int64_t idx = zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
    }
    return zip_close(za) == 0;
}

void settle(QWidget* w) {
    QApplication::processEvents();
    w->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QList<int> sizes{10000, 30000, 100000};
    if (argc > 2) {
        sizes.clear();
        for (int i = 2; i < argc; ++i)
            sizes << atoi(argv[i]);
    }
    Dialogs::setResponder([](const DialogRequest&) { return DialogAnswer{}; });
    QTemporaryDir tmp;
    QDir::setCurrent(tmp.path());

    std::printf("median (lowest-highest) of %d rounds, ms\n", runs);
    std::printf("%8s %-9s %22s %8s %22s %22s %22s %7s %7s %7s\n", "entries", "order", "window", "of it fill",
                "component", "plain list", "plain, one step", "w/comp", "w/list", "w/once");
    for (const int n : sizes) {
        for (const bool shuffled : {false, true}) {
            const QStringList names = entryNames(n, shuffled);
            // The window opens the concepts section's archive.
            if (!makeArchive(QStringLiteral("qztkp.pxo"), names)) {
                std::fprintf(stderr, "could not make the archive\n");
                return 1;
            }
            std::vector<double> window, fill, component, plain, plainOnce;
            TForm3 form(TForm3::Options{false});
            form.resize(998, 650);
            form.show();
            settle(&form);
            for (int round = 0; round < runs; ++round) {
                component.push_back(timeMs([&] {
                    archive::ZipMaster zm;
                    zm.setZipFileName(QStringLiteral("qztkp.pxo"));
                    if (zm.entryCount() != n)
                        std::fprintf(stderr, "component: %d entries\n", zm.entryCount());
                }));
                double filled = 0;
                window.push_back(timeMs([&] {
                    filled = timeMs([&] { form.Anonimzorlant1Click(form.Anonimzorlant1); });
                    settle(form.ListBox1);
                }));
                fill.push_back(filled);
                if (form.ListBox1->count() != n)
                    std::fprintf(stderr, "window: %d entries\n", int(form.ListBox1->count()));
                plain.push_back(timeMs([&] {
                    QListWidget list(&form);
                    list.setGeometry(form.ListBox1->geometry());
                    list.show();
                    const NameOrder order;
                    const auto nameAt = [&](int row) {
                        return list.item(row)->text();
                    };
                    for (const QString& name : names)
                        list.insertItem(order.insertionIndex(list.count(), nameAt, name), name);
                    settle(&list);
                }));
                plainOnce.push_back(timeMs([&] {
                    QListWidget list(&form);
                    list.setGeometry(form.ListBox1->geometry());
                    list.show();
                    QStringList sorted;
                    for (const int i : NameOrder().sortedOrder(names))
                        sorted << names[i];
                    list.addItems(sorted);
                    settle(&list);
                }));
            }
            const Spread w = spreadOf(window), f = spreadOf(fill), c = spreadOf(component),
                         p = spreadOf(plain), o = spreadOf(plainOnce);
            std::printf("%8d %-9s %8.1f (%5.1f-%6.1f) %8.1f %8.1f (%5.1f-%6.1f) %8.1f (%5.1f-%6.1f) %8.1f "
                        "(%5.1f-%6.1f) "
                        "%7.2f %7.2f %7.2f\n",
                        n, shuffled ? "shuffled" : "sorted", w.median, w.low, w.high, f.median, c.median,
                        c.low, c.high, p.median, p.low, p.high, o.median, o.low, o.high, w.median / c.median,
                        w.median / p.median, w.median / o.median);
            std::fflush(stdout);
        }
    }
    return 0;
}
