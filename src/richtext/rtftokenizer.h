#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace richtext {

// One lexical unit of an RTF stream. Text tokens point into the input (no copies); a text token never
// holds a backslash, a brace, CR or LF.
struct RtfToken {
    enum Kind { End, GroupOpen, GroupClose, Word, Symbol, Hex, Text, Binary };
    Kind kind = End;
    QByteArrayView name; // control word without the backslash
    bool hasParam = false;
    int param = 0;
    char symbol = 0;       // control symbol character
    unsigned char hex = 0; // value of \'hh
    QByteArrayView data;   // Text bytes, or the raw bytes of \bin N
};

// Splits RTF into tokens without recursion or allocation. Never reads past the end: a truncated
// control word or \bin N with too few bytes ends the stream cleanly.
class RtfTokenizer {
public:
    explicit RtfTokenizer(QByteArrayView input) : in_(input) {}
    RtfToken next();
    qsizetype position() const { return pos_; }

private:
    QByteArrayView in_;
    qsizetype pos_ = 0;
};

} // namespace richtext
