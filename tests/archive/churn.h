#pragma once
// What one process of the two-process test does to the shared archive, and what the archive must
// hold afterwards: both the child that does it and the test that checks it use these.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

struct ChurnStep {
    bool add; // else a delete
    QString name;
    QByteArray content;
};

// A few KB that tell their entry and version apart, so that a mixed-up or cut entry shows.
inline QByteArray churnContent(const QString& name, int version) {
    QByteArray head = (name + QStringLiteral(" v") + QString::number(version) + QLatin1Char('\n')).toUtf8();
    QByteArray out = "{\\rtf1 " + head;
    quint32 x = qHash(name) ^ quint32(version * 2654435761u);
    while (out.size() < 3000 + int(x % 2000)) {
        x = x * 1103515245u + 12345u;
        out += QByteArray::number(x >> 8, 36) + ' ';
    }
    return out + '}';
}

// Round i adds <tag>-i; every third round replaces the entry of the round before, every fourth
// deletes the one of three rounds before; every round replaces "shared.rtf", which both processes
// write.
inline QList<ChurnStep> churnSteps(const QString& tag, int rounds) {
    QList<ChurnStep> steps;
    const auto name = [&tag](int i) {
        return QStringLiteral("%1-%2.rtf").arg(tag).arg(i);
    };
    for (int i = 0; i < rounds; ++i) {
        steps.append({true, name(i), churnContent(name(i), 1)});
        if (i % 3 == 2)
            steps.append({true, name(i - 1), churnContent(name(i - 1), 2)});
        if (i % 4 == 3)
            steps.append({false, name(i - 3), {}});
        steps.append({true, QStringLiteral("shared.rtf"), churnContent(tag + QStringLiteral(" shared"), i)});
    }
    return steps;
}

// The entries of <tag> that must be there afterwards, with their content ("shared.rtf" aside).
inline QMap<QString, QByteArray> churnResult(const QString& tag, int rounds) {
    QMap<QString, QByteArray> out;
    for (const ChurnStep& s : churnSteps(tag, rounds)) {
        if (s.name == QLatin1String("shared.rtf"))
            continue;
        if (s.add)
            out[s.name] = s.content;
        else
            out.remove(s.name);
    }
    return out;
}
