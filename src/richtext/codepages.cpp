/*
 * Maps RTF charsets and font name suffixes to code page numbers, and converts between bytes of
 * those pages and UTF-16. CodePageDecoder::append asks page() for the table or decoder of a page,
 * which is built at first use and kept for the decoder's lifetime. cp1254Byte goes the other way
 * through a reverse table of its own, shared by the whole process.
 */
#include "codepages.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace richtext {

// Charset 2 gives the pseudo page kSymbolCodePage, which page() handles without a codec. Charset 1
// and unlisted numbers give 0.
int codePageOfCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return kSymbolCodePage;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
    case 255:
        return 437;
    default:
        return 0;
    }
}

// The match is case-sensitive and includes the leading space, so "Times New Roman CE" gives 1250
// while a name merely ending in "CE" gives 0.
int codePageOfFontName(const QString& name) {
    static const struct {
        const char* suffix;
        int cp;
    } suffixes[] = {{" Tur", 1254},    {" CE", 1250},     {" Cyr", 1251},    {" Greek", 1253},
                    {" Baltic", 1257}, {" Hebrew", 1255}, {" Arabic", 1256}, {" Vietnamese", 1258}};
    for (const auto& s : suffixes)
        if (name.endsWith(QLatin1StringView(s.suffix)))
            return s.cp;
    return 0;
}

namespace {
// A null result makes page() fall back to 1252, except for kSymbolCodePage, which has no codec
// either and is tested for first.
const char* codecName(int cp) {
    switch (cp) {
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1252:
        return "windows-1252";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 874:
        return "windows-874";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 857:
        return "IBM857";
    case 866:
        return "IBM866";
    case 10000:
        return "macintosh";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

// A page whose characters can take several bytes must be listed here as well as in codecName: the
// table path decodes each byte alone and would turn lead bytes into U+FFFD.
bool isMultiByte(int cp) {
    return cp == 932 || cp == 936 || cp == 949 || cp == 950 || cp == 65001;
}
} // namespace

CodePageDecoder::CodePageDecoder() = default;
CodePageDecoder::~CodePageDecoder() = default;

CodePageDecoder::Page& CodePageDecoder::page(int cp) {
    // Text mostly comes in runs of one page, so the last one skips the map. The pointer stays
    // valid as the map grows, because each Page is allocated on its own.
    if (cp == lastCp_ && last_)
        return *last_;
    // Pages without a table of their own read as 1252: they share its table, so a document naming
    // many unknown pages makes no more tables than that.
    if (cp != kSymbolCodePage && !codecName(cp))
        cp = 1252;
    auto it = pages_.find(cp);
    if (it == pages_.end()) {
        auto p = std::make_unique<Page>();
        const char* name = codecName(cp);
        if (name && isMultiByte(cp)) {
            p->decoder = std::make_unique<QStringDecoder>(name);
            // If the codec is not available, singleByte stays true and the page is built as a
            // table below, from 1252.
            if (p->decoder->isValid())
                p->singleByte = false;
        }
        if (p->singleByte) {
            for (int b = 0; b < 256; ++b)
                p->table[b] = char16_t(b);
            if (cp == kSymbolCodePage) {
                // The symbol font's bullet is the one glyph of it that documents use as text.
                p->table[0xB7] = u'\u2022';
            } else {
                QStringDecoder dec(name ? name : "windows-1252");
                if (!dec.isValid())
                    dec = QStringDecoder("windows-1252");
                // Bytes below 0x80 keep their own value. Each higher byte is decoded alone, with
                // the state reset so that a failed byte cannot affect the next; one that does not
                // give exactly one UTF-16 unit becomes U+FFFD.
                for (int b = 0x80; b < 256; ++b) {
                    const char byte = char(b);
                    QString s = dec.decode(QByteArrayView(&byte, 1));
                    p->table[b] = s.size() == 1 ? s.at(0).unicode() : u'\uFFFD';
                    dec.resetState();
                }
            }
        }
        it = pages_.emplace(cp, std::move(p)).first;
    }
    lastCp_ = cp;
    last_ = it->second.get();
    return *last_;
}

void CodePageDecoder::append(int cp, QByteArrayView bytes, QString& out) {
    Page& p = page(cp);
    if (p.singleByte) {
        const qsizetype base = out.size();
        out.resize(base + bytes.size());
        // Taken after the resize, which may move the string's buffer. Each byte yields exactly one
        // unit, so the space added is filled completely.
        char16_t* d = reinterpret_cast<char16_t*>(out.data()) + base;
        const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes.data());
        for (qsizetype i = 0; i < bytes.size(); ++i)
            d[i] = p.table[s[i]];
        return;
    }
    out += p.decoder->decode(bytes);
    // An unfinished character at the end of the bytes is discarded, not carried over, so both
    // bytes of a character must come in the same call.
    p.decoder->resetState();
}

// ASCII maps to itself, so NUL also returns 0, the value for a missing character. U+011F gives
// 0xF0; each half of a surrogate pair gives 0.
unsigned char cp1254Byte(char16_t c) {
    if (c < 0x80)
        return (unsigned char)c;
    static const std::unordered_map<char16_t, unsigned char> table = [] {
        std::unordered_map<char16_t, unsigned char> m;
        QStringDecoder dec("windows-1254");
        for (int b = 0x80; b < 256; ++b) {
            const char byte = char(b);
            QString s = dec.decode(QByteArrayView(&byte, 1));
            dec.resetState();
            // Bytes that 1254 leaves undefined decode to U+FFFD and are left out, or U+FFFD itself
            // would seem encodable.
            if (s.size() == 1 && s.at(0) != QChar(0xFFFD))
                m.emplace(s.at(0).unicode(), (unsigned char)b);
        }
        return m;
    }();
    auto it = table.find(c);
    return it == table.end() ? 0 : it->second;
}

} // namespace richtext
