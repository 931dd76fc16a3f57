// Reader of the boards file's blocks, as far as the server needs them: a marker
// word, the name words up to "END", then the parameters, whose first number is the
// shape; then four id lists, each ended by a negative number.
#include "boards_file.h"

#include <QFile>

namespace {

// Reads numbers and single characters the way a text stream does: a number skips
// the whitespace before it, a character is the very next one.
class Text_reader {
public:
    explicit Text_reader(const QString& text) : text_(text) {}
    bool at_end() const { return position_ >= text_.size(); }
    void skip_space()
    {
        while (!at_end() && text_[position_].isSpace())
            ++position_;
    }
    QString word()
    {
        skip_space();
        const int start = position_;
        while (!at_end() && !text_[position_].isSpace())
            ++position_;
        return text_.mid(start, position_ - start);
    }
    // A number that cannot be read is 0 and consumes nothing but the whitespace.
    long long number()
    {
        skip_space();
        int end = position_;
        if (end < text_.size() && (text_[end] == QLatin1Char('-') || text_[end] == QLatin1Char('+')))
            ++end;
        const int digits = end;
        while (end < text_.size() && text_[end].isDigit() && end - digits < 18)
            ++end;
        if (end == digits)
            return 0;
        const long long value = text_.mid(position_, end - position_).toLongLong();
        position_ = end;
        return value;
    }
    void character()
    {
        if (!at_end())
            ++position_;
    }

private:
    const QString& text_;
    int position_ = 0;
};

}  // namespace

QList<Board_summary> Read_boards_text(const QString& text)
{
    QList<Board_summary> boards;
    Text_reader reader(text);
    reader.skip_space();
    while (!reader.at_end()) {
        Board_summary board;
        reader.word();  // the marker is not compared
        QStringList name;
        bool ended = false;
        while (!reader.at_end()) {
            const QString word = reader.word();
            if (word == QLatin1String("END")) {
                ended = true;
                break;
            }
            if (!word.isEmpty())
                name << word;
        }
        if (!ended)
            break;  // a block cut short: the boards before it stand
        board.name = name.join(QLatin1Char(' '));
        board.sides = int(reader.number());
        for (int i = 0; i < 5; ++i) {  // the other five parameters
            reader.character();
            reader.number();
        }
        for (int list = 0; list < 4; ++list) {
            while (!reader.at_end()) {
                const long long id = reader.number();
                reader.character();
                if (id < 0)
                    break;
            }
        }
        boards << board;
        reader.skip_space();
    }
    return boards;
}

bool Read_boards_file(const QString& file_name, QList<Board_summary>* boards, QString* error)
{
    QFile file(file_name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    // A boards file is a few kilobytes; anything past a few megabytes is not one.
    const QByteArray bytes = file.read(8 * 1024 * 1024);
    *boards = Read_boards_text(QString::fromLocal8Bit(bytes));
    return true;
}

QString Shape_word(int sides)
{
    switch (sides) {
    case 6: return QStringLiteral("Hex");
    case 4: return QStringLiteral("Quad");
    case 3: return QStringLiteral("Tri");
    default: return QString();
    }
}
