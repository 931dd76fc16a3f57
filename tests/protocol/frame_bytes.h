// Raw pieces of a frame, for tests that hand-craft what no honest writer sends:
// a length field and a string's byte count, both big-endian.
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace frame_bytes {

inline QByteArray Length_field(qint64 length)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<qint64>(length, bytes.data());
    return bytes;
}

inline QByteArray Count_field(quint32 count)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(count, bytes.data());
    return bytes;
}

}  // namespace frame_bytes
