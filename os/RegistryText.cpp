/*
 * Converts a registry file's bytes into the text the parser reads, and back again.
 * DecodeRegistryText picks the form from the leading byte-order mark, strips the mark, turns
 * UTF-16LE into UTF-8 and records which form it found. EncodeRegistryText puts the mark and the
 * form back. For UTF-16LE, decoding re-encodes at once and compares the result with the input, so
 * a caller only has to check `reversible` before writing.
 */
#include "os/RegistryText.h"

#include <QStringDecoder>
#include <QtEndian>

namespace os {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

QString fromUtf16Le(QByteArrayView bytes)
{
    // Halving the size drops an odd trailing byte, so re-encoding comes out shorter. For example
    // FF FE 41 00 42 decodes to "A", which encodes back to FF FE 41 00; the bytes differ, so
    // `reversible` is false.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(in + 2 * i));
    return text;
}

QByteArray toUtf16Le(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), out + 2 * i);
    return bytes;
}

} // namespace

QString TextFromUtf8(QByteArrayView bytes)
{
    // ConvertInitialBom keeps a U+FEFF at the start of the text. A file that began with two marks
    // therefore encodes back with both.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

RegistryText DecodeRegistryText(const QByteArray& bytes)
{
    RegistryText result;
    if (bytes.startsWith(kUtf8Bom)) {
        result.text = bytes.mid(kUtf8Bom.size());
        result.encoding = RegistryEncoding::Utf8WithBom;
    } else if (bytes.startsWith(kUtf16LeBom)) {
        result.encoding = RegistryEncoding::Utf16LeWithBom;
        result.text = fromUtf16Le(QByteArrayView(bytes).sliced(kUtf16LeBom.size())).toUtf8();
        result.reversible = EncodeRegistryText(result.text, result.encoding) == bytes;
    } else if (bytes.startsWith(kUtf16BeBom)) {
        // Not a form the registry editor writes; read as nothing, never rewritten.
        result.reversible = false;
    } else {
        result.text = bytes;
    }
    return result;
}

QByteArray EncodeRegistryText(const QByteArray& text, RegistryEncoding encoding)
{
    switch (encoding) {
    case RegistryEncoding::Utf8WithBom:
        return kUtf8Bom + text;
    case RegistryEncoding::Utf16LeWithBom:
        // TextFromUtf8 keeps a leading U+FEFF in the text, so it is written out again as FF FE
        // after the mark.
        return kUtf16LeBom + toUtf16Le(TextFromUtf8(text));
    case RegistryEncoding::Plain:
        break;
    }
    return text;
}

} // namespace os
