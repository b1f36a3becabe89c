/*
 * Cuts an RTF byte view into tokens, one per call of next(), with pos_ as the only state kept
 * between calls. A call skips line ends and NULs, then branches on the next byte: a brace, a run
 * of text, or a backslash starting a control word, hex escape or control symbol. Each path moves
 * pos_ past what it consumed, so a caller loops until it gets End.
 */
#include "rtftokenizer.h"

namespace richtext {

namespace {
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

RtfToken RtfTokenizer::next() {
    RtfToken t;
    const qsizetype n = in_.size();
    const char* s = in_.data();
    // Line ends outside control words carry no meaning; NUL bytes (pads after the last brace) neither.
    while (pos_ < n && (s[pos_] == '\r' || s[pos_] == '\n' || s[pos_] == '\0'))
        ++pos_;
    if (pos_ >= n)
        return t;
    const char c = s[pos_];
    if (c == '{') {
        ++pos_;
        t.kind = RtfToken::GroupOpen;
        return t;
    }
    if (c == '}') {
        ++pos_;
        t.kind = RtfToken::GroupClose;
        return t;
    }
    if (c != '\\') {
        const qsizetype start = pos_;
        while (pos_ < n) {
            const char d = s[pos_];
            if (d == '\\' || d == '{' || d == '}' || d == '\r' || d == '\n' || d == '\0')
                break;
            ++pos_;
        }
        t.kind = RtfToken::Text;
        t.data = in_.sliced(start, pos_ - start);
        return t;
    }
    // Backslash.
    ++pos_;
    // A lone backslash as the last byte yields the default token, whose kind is End.
    if (pos_ >= n)
        return t;
    const char d = s[pos_];
    if (isLetter(d)) {
        const qsizetype start = pos_;
        // Control words are at most 32 letters; longer runs are split rather than trusted.
        while (pos_ < n && isLetter(s[pos_]) && pos_ - start < 32)
            ++pos_;
        t.kind = RtfToken::Word;
        t.name = in_.sliced(start, pos_ - start);
        bool negative = false;
        if (pos_ + 1 < n && s[pos_] == '-' && isDigit(s[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        if (pos_ < n && isDigit(s[pos_])) {
            // Digits past the tenth are consumed but not added, so v cannot overflow; the clamp
            // then brings it into int range. "\li99999999999" gives 2147483647.
            long long v = 0;
            int digits = 0;
            while (pos_ < n && isDigit(s[pos_])) {
                if (digits < 10)
                    v = v * 10 + (s[pos_] - '0');
                ++digits;
                ++pos_;
            }
            if (v > 2147483647LL)
                v = 2147483647LL;
            t.hasParam = true;
            t.param = int(negative ? -v : v);
        }
        if (pos_ < n && s[pos_] == ' ')
            ++pos_;
        if (t.hasParam && t.name.size() == 3 && t.name[0] == 'b' && t.name[1] == 'i' && t.name[2] == 'n') {
            // The count is cut to the bytes left, and a negative one gives empty data. The raw
            // bytes may hold braces or backslashes, so pos_ jumps over them unread.
            const qsizetype len = t.param < 0 ? 0 : qMin<qsizetype>(t.param, n - pos_);
            t.kind = RtfToken::Binary;
            t.data = in_.sliced(pos_, len);
            pos_ += len;
        }
        return t;
    }
    ++pos_;
    if (d == '\'') {
        int hi = pos_ < n ? hexValue(s[pos_]) : -1;
        int lo = pos_ + 1 < n ? hexValue(s[pos_ + 1]) : -1;
        if (hi < 0) {
            // A broken escape stands for nothing; what follows is read as usual.
            t.kind = RtfToken::Symbol;
            t.symbol = '\'';
            return t;
        }
        t.kind = RtfToken::Hex;
        // One valid digit stands alone: "\'4g" gives 4 and leaves "g" as text. Two combine: "\'e7"
        // is 14 * 16 + 7 = 231.
        if (lo < 0) {
            t.hex = (unsigned char)hi;
            pos_ += 1;
        } else {
            t.hex = (unsigned char)(hi * 16 + lo);
            pos_ += 2;
        }
        return t;
    }
    // Of a CR LF pair only the CR is consumed here; the next call skips the LF, so the pair gives
    // one paragraph mark.
    if (d == '\r' || d == '\n') {
        // A backslash before a line end is a paragraph mark.
        t.kind = RtfToken::Word;
        t.name = QByteArrayView("par");
        return t;
    }
    t.kind = RtfToken::Symbol;
    t.symbol = d;
    return t;
}

} // namespace richtext
