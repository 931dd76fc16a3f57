// The frame that carries every message between a client and the game server: a
// signed 64-bit big-endian length L, then the message as a data-stream string of
// stream version 7 (a 32-bit big-endian byte count N, then N bytes of UTF-16
// big-endian text). Writers always set L = 4 + N.
//
// Assumption to keep in mind: the other side is outside input. A length or byte
// count that no honest writer produces marks a broken peer, and the reader says so
// at once instead of waiting for (or buffering) bytes that will never make sense.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace protocol {

// Largest length field accepted: far above the largest real message (a full lobby
// list), small enough that a hostile length cannot make a reader hold much memory.
constexpr qint64 max_frame_length = 16 * 1024 * 1024;
// Bytes of the length field that opens every frame.
constexpr qint64 length_field_size = 8;

// The whole frame of one message, ready to be written in one piece.
QByteArray Encode_frame(const QString& message);

enum class Frame_result {
    Complete,    // one message was read; its frame is consumed
    Incomplete,  // not all of the frame has arrived; call again when more has
    Broken       // the peer sent a length or byte count no writer produces
};

// Reads the next frame from `device`, taking only bytes that belong to it.
// `pending_length` carries the frame's length field between calls: 0 while the
// length has not been read yet. A null string (byte count 0xFFFFFFFF) reads as an
// empty message. After Broken nothing more of the stream can be trusted: the caller
// drops the connection and the bytes still buffered.
Frame_result Read_frame(QIODevice* device, qint64* pending_length, QString* message);

}  // namespace protocol
