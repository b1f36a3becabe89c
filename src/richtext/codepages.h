#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <memory>
#include <unordered_map>

class QStringDecoder;

namespace richtext {

// Windows code page of an RTF \fcharset value; 0 when the charset names no code page of its own
// (1 = default, 2 = symbol), so the document's \ansicpg applies.
int codePageOfCharset(int charset);
// Code page implied by a font name's script suffix ("Arial Tur" -> 1254), 0 when none.
int codePageOfFontName(const QString& name);
// The \fcharset a writer gives a font so that its \'hh bytes are read as code page 1254.
inline constexpr int kTurkishCharset = 162;
// Pseudo code page for fonts of the symbol charset.
inline constexpr int kSymbolCodePage = 42;

// Turns bytes of a Windows code page into text. Single-byte pages go through a 256-entry table built
// once per page; multi-byte pages (932, 936, 949, 950, 65001) through a cached decoder.
class CodePageDecoder {
public:
    CodePageDecoder();
    ~CodePageDecoder();
    void append(int codePage, QByteArrayView bytes, QString& out);

private:
    struct Page {
        bool singleByte = true;
        std::array<char16_t, 256> table{};
        std::unique_ptr<QStringDecoder> decoder;
    };
    Page& page(int codePage);
    std::unordered_map<int, std::unique_ptr<Page>> pages_;
    int lastCp_ = -1;
    Page* last_ = nullptr;
};

// Encodes text for the writer: the code page 1254 byte of a character, or 0 when 1254 lacks it.
unsigned char cp1254Byte(char16_t c);

} // namespace richtext
