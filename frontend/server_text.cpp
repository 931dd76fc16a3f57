// Bounding and isolating the server's texts for display.
#include "frontend/server_text.h"

namespace {

constexpr char16_t first_strong_isolate = 0x2068;
constexpr char16_t pop_directional_isolate = 0x2069;
constexpr char16_t ellipsis = 0x2026;

bool Breaks_the_line(QChar c)
{
    return c.direction() == QChar::DirB || c == QChar::LineSeparator;
}

// Characters whose bidi class can change the order of what stands around them in a
// left-to-right line. A surrogate half asks for its whole code point.
bool Takes_part_in_reordering(char32_t code_point)
{
    switch (QChar::direction(code_point)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool Needs_isolation(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code_point = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code_point = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (Takes_part_in_reordering(code_point))
            return true;
    }
    return false;
}

}  // namespace

QString Bounded_server_text(const QString& text)
{
    QString line;
    if (text.size() <= max_shown_server_text) {
        line = text;
    } else {
        qsizetype kept = max_shown_server_text - 1;
        // A character outside the basic plane is kept whole or not at all.
        if (text[kept - 1].isHighSurrogate())
            --kept;
        line = text.left(kept) + QChar(ellipsis);
    }
    for (QChar& c : line)
        if (Breaks_the_line(c))
            c = QLatin1Char(' ');
    return line;
}

QString Shown_server_text(const QString& text)
{
    const QString line = Bounded_server_text(text);
    if (!Needs_isolation(line))
        return line;
    // A pop inside the text that closes no isolate of its own would close ours and
    // let the text's overrides reach the words after it; one it leaves open would
    // take those words into the text's isolate. Both are balanced here.
    QString isolated;
    isolated.reserve(line.size() + 4);
    isolated += QChar(first_strong_isolate);
    int open = 0;
    for (QChar c : line) {
        const QChar::Direction direction = c.direction();
        if (direction == QChar::DirLRI || direction == QChar::DirRLI || direction == QChar::DirFSI) {
            ++open;
        } else if (direction == QChar::DirPDI) {
            if (open == 0)
                continue;
            --open;
        }
        isolated += c;
    }
    isolated += QString(open + 1, QChar(pop_directional_isolate));
    return isolated;
}
