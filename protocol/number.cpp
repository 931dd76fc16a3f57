// The one reader of decimal fields.
#include "protocol/number.h"

#include <limits>

namespace protocol {

namespace {

struct Reading {
    bool is_number = false;
    qint64 value = 0;  // beyond int's range when the number is
};

bool Is_ascii_blank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool Is_blank(char16_t c, Blanks blanks)
{
    return blanks == Blanks::Ascii ? Is_ascii_blank(c) : QChar::isSpace(c);
}

// Digits past the int range are still read, to tell a long number from text, but
// the value stops growing: any magnitude above int's lies outside every range.
Reading Read(QStringView field, Blanks blanks)
{
    if (blanks == Blanks::Ascii) {
        const qsizetype nul = field.indexOf(QChar(0));
        if (nul >= 0)
            field = field.left(nul);
    }
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && Is_blank(field[begin].unicode(), blanks))
        ++begin;
    while (end > begin && Is_blank(field[end - 1].unicode(), blanks))
        --end;

    Reading reading;
    const bool negative = begin < end && field[begin] == u'-';
    if (begin < end && (field[begin] == u'-' || field[begin] == u'+'))
        ++begin;
    if (begin == end)
        return reading;
    constexpr qint64 beyond_int = qint64(std::numeric_limits<int>::max()) + 2;
    qint64 magnitude = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = field[i].unicode();
        if (c < u'0' || c > u'9')
            return reading;
        if (magnitude < beyond_int)
            magnitude = magnitude * 10 + (c - u'0');
    }
    reading.is_number = true;
    reading.value = negative ? -magnitude : magnitude;
    return reading;
}

}  // namespace

bool Number_in_range(QStringView field, int min, int max, int* value, Blanks blanks)
{
    const Reading reading = Read(field, blanks);
    if (!reading.is_number || reading.value < min || reading.value > max)
        return false;
    *value = int(reading.value);
    return true;
}

bool Is_number(QStringView field, Blanks blanks)
{
    return Read(field, blanks).is_number;
}

int Number(QStringView field)
{
    int value = 0;
    Number_in_range(field, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &value);
    return value;
}

}  // namespace protocol
