// The frame codec shared by the client and the game server.
#include "protocol/frame.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace protocol {

namespace {

constexpr qint64 byte_count_size = 4;
constexpr quint32 null_string_count = 0xFFFFFFFFu;

}  // namespace

QByteArray Encode_frame(const QString& message)
{
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << qint64(0) << message;
    out.device()->seek(0);
    out << qint64(block.size() - length_field_size);
    return block;
}

Frame_result Read_frame(QIODevice* device, qint64* pending_length, QString* message)
{
    if (*pending_length == 0) {
        if (device->bytesAvailable() < length_field_size)
            return Frame_result::Incomplete;
        char field[length_field_size];
        if (device->read(field, length_field_size) != length_field_size)
            return Frame_result::Broken;
        const qint64 length = qFromBigEndian<qint64>(field);
        // A frame holds at least the byte count of its string.
        if (length < byte_count_size || length > max_frame_length)
            return Frame_result::Broken;
        *pending_length = length;
    }
    if (device->bytesAvailable() < *pending_length)
        return Frame_result::Incomplete;

    // The whole frame is here: take exactly its bytes, so that the next frame starts
    // where this one ends whatever the string inside claims.
    const QByteArray body = device->read(*pending_length);
    const qint64 length = *pending_length;
    *pending_length = 0;
    if (body.size() != length)
        return Frame_result::Broken;

    const quint32 count = qFromBigEndian<quint32>(body.constData());
    if (count == null_string_count) {
        message->clear();
        return Frame_result::Complete;
    }
    // UTF-16 text has an even byte count, and the string must fit in its frame.
    if (count % 2 != 0 || qint64(count) > length - byte_count_size)
        return Frame_result::Broken;
    const auto* units = reinterpret_cast<const char16_t*>(body.constData() + byte_count_size);
    QString text(int(count / 2), Qt::Uninitialized);
    qFromBigEndian<char16_t>(units, count / 2, text.data());
    *message = text;
    return Frame_result::Complete;
}

}  // namespace protocol
