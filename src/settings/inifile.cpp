#include "inifile.h"

#include "failure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorlant {

namespace {

struct Line {
    QByteArray text;   // without its line ending
    QByteArray ending; // "\n", "\r\n" or empty for a last line without one
};

std::vector<Line> splitLines(const QByteArray& data) {
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype nl = data.indexOf('\n', start);
        if (nl < 0) {
            lines.push_back({data.mid(start), {}});
            break;
        }
        qsizetype end = nl;
        if (end > start && data[end - 1] == '\r')
            --end;
        lines.push_back({data.mid(start, end - start), data.mid(end, nl + 1 - end)});
        start = nl + 1;
    }
    return lines;
}

QByteArray trimBlanks(const QByteArray& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.mid(b, e - b);
}

// The name of a section header line, or nothing when the line is no header.
std::optional<QByteArray> sectionName(const QByteArray& line) {
    const QByteArray t = trimBlanks(line);
    if (!t.startsWith('['))
        return std::nullopt;
    qsizetype close = t.indexOf(']');
    if (close < 0)
        close = t.size();
    return trimBlanks(t.mid(1, close - 1));
}

bool sameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a section and a key sit in the file's lines.
struct Location {
    qsizetype header = -1;    // the section's header line
    qsizetype lastEntry = -1; // last non-blank line of the section (the header when it has none)
    qsizetype keyLine = -1;   // the key's line
};

Location locate(const std::vector<Line>& lines, const QByteArray& section, const QByteArray& key) {
    Location loc;
    bool inside = false;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const QByteArray& text = lines[i].text;
        if (const auto name = sectionName(text)) {
            if (inside)
                break; // the first section of that name is the one used
            inside = sameName(*name, section);
            if (inside)
                loc.header = loc.lastEntry = i;
            continue;
        }
        if (!inside)
            continue;
        if (!trimBlanks(text).isEmpty())
            loc.lastEntry = i;
        const qsizetype eq = text.indexOf('=');
        if (eq >= 0 && loc.keyLine < 0 && sameName(trimBlanks(text.left(eq)), key))
            loc.keyLine = i;
    }
    return loc;
}

// What reading the whole file gave.
struct Contents {
    enum class State { Missing, Read, Unusable } state = State::Missing;
    QByteArray data;
};

// Reads the file within bounds: it is opened without blocking (a FIFO has no writer), only a
// regular file is read (a device such as /dev/zero never ends), and only up to the size bound.
Contents readBounded(const QString& fileName) {
    Contents result;
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            result.state = Contents::State::Unusable;
        return result;
    }
    result.state = Contents::State::Unusable;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= IniFile::MaxFileSize) {
        QByteArray data(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        for (;;) {
            if (got == data.size()) {
                // It grew since fstat: read on, but never past the bound.
                if (got > IniFile::MaxFileSize)
                    break;
                data.resize(qMin(2 * got, qsizetype(IniFile::MaxFileSize) + 1));
            }
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            if (n == 0) {
                data.truncate(got);
                result = {Contents::State::Read, std::move(data)};
                break;
            }
            got += n;
        }
    }
    ::close(fd);
    return result;
}

// A value as the private-profile read gives it into its buffer: at most MaxValueLength
// characters, never half of a surrogate pair.
QString boundedValue(const QByteArray& bytes) {
    QString value = QString::fromUtf8(bytes.left(4 * qsizetype(IniFile::MaxValueLength)));
    if (value.size() > IniFile::MaxValueLength) {
        value.truncate(IniFile::MaxValueLength);
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

} // namespace

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Contents contents = readBounded(m_fileName);
    if (contents.state != Contents::State::Read)
        return defaultValue;
    const std::vector<Line> lines = splitLines(contents.data);
    const Location loc = locate(lines, section.toUtf8(), key.toUtf8());
    if (loc.keyLine < 0)
        return defaultValue;
    const QByteArray& text = lines[loc.keyLine].text;
    return boundedValue(trimBlanks(text.mid(text.indexOf('=') + 1)));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const auto fail = [this] {
        throw Failure(QStringLiteral("Unable to write to %1").arg(m_fileName));
    };

    // A file that cannot be read whole (not a regular file, or over the size bound) cannot be
    // rewritten without losing what else it holds: it stays as it is.
    Contents contents = readBounded(m_fileName);
    if (contents.state == Contents::State::Unusable)
        fail();
    // A read-only file stays as it is too, although its folder would let a rename replace it.
    if (contents.state == Contents::State::Read && !QFileInfo(m_fileName).isWritable())
        fail();
    const QByteArray data = std::move(contents.data);

    std::vector<Line> lines = splitLines(data);
    const QByteArray newline = data.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    const QByteArray sectionBytes = section.toUtf8();
    const QByteArray keyBytes = key.toUtf8();
    const QByteArray valueBytes = value.toUtf8();
    const Location loc = locate(lines, sectionBytes, keyBytes);

    if (loc.keyLine >= 0) {
        Line& line = lines[loc.keyLine];
        line.text = trimBlanks(line.text.left(line.text.indexOf('='))) + '=' + valueBytes;
    } else {
        const QByteArray entry = keyBytes + '=' + valueBytes;
        if (loc.header >= 0) {
            Line& last = lines[loc.lastEntry];
            if (last.ending.isEmpty())
                last.ending = newline;
            lines.insert(lines.begin() + loc.lastEntry + 1, Line{entry, newline});
        } else {
            if (!lines.empty() && lines.back().ending.isEmpty())
                lines.back().ending = newline;
            lines.push_back({'[' + sectionBytes + ']', newline});
            lines.push_back({entry, newline});
        }
    }

    QByteArray out;
    out.reserve(data.size() + keyBytes.size() + valueBytes.size() + sectionBytes.size() + 8);
    for (const Line& line : lines)
        out += line.text + line.ending;

    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (file.write(out) != out.size()) {
        file.cancelWriting();
        fail();
    }
    if (!file.commit())
        fail();
}

} // namespace zorlant
