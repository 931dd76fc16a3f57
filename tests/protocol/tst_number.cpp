// The one reader of decimal message fields: what it takes for a number, what it
// refuses, and that each way of reading blanks reads as the Qt reading it stands for.
#include <QtTest>

#include <climits>

#include "protocol/number.h"

using protocol::Blanks;

// Registers Blanks with Qt's meta-type system so that it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(protocol::Blanks)

namespace {

// A value no row expects, to see that a refusal leaves the value alone.
constexpr int untouched = 12345;

// Builds a field with a NUL character between two Latin-1 parts, for example With_nul("42", "x")
// gives the four characters '4', '2', NUL, 'x'. An empty `before` puts the NUL first.
QString With_nul(const char* before, const char* after)
{
    return QLatin1String(before) + QChar(0) + QLatin1String(after);
}

}  // namespace

class NumberTest : public QObject {
    Q_OBJECT

private slots:
    // Each row names a field, the blanks reading, and the bounds. It then gives what
    // Number_in_range returns, the value it leaves behind, and what Is_number answers.
    void reads_a_field_within_bounds_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<Blanks>("blanks");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<bool>("in_range");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("is_number");
        const auto row = [](const char* name, const QString& field, Blanks blanks, int min,
                            int max, bool in_range, int value, bool is_number) {
            QTest::newRow(name) << field << blanks << min << max << in_range << value << is_number;
        };
        // Rows from `any` use the ASCII reading over the whole int range, so only the reading
        // decides them and no bound does.
        const auto any = [&row](const char* name, const QString& field, bool in_range, int value,
                                bool is_number) {
            row(name, field, Blanks::Ascii, INT_MIN, INT_MAX, in_range, value, is_number);
        };
        const Blanks unicode = Blanks::Unicode;

        any("digits", "42", true, 42, true);
        // Signs.
        any("plus sign", "+7", true, 7, true);
        any("minus sign", "-7", true, -7, true);
        any("minus zero", "-0", true, 0, true);
        // A sign with no digit after it is refused, and so is a blank or a second sign between the
        // sign and the digits.
        any("sign alone", "-", false, untouched, false);
        any("two signs", "+-5", false, untouched, false);
        any("blank after the sign", "- 5", false, untouched, false);
        any("sign after the digits", "5-", false, untouched, false);
        // U+2212 is not the ASCII '-', so it is refused as text.
        any("minus sign character", QStringLiteral("\u22125"), false, untouched, false);
        // Leading zeros.
        any("leading zeros", "007", true, 7, true);
        // Leading zeros do not count toward overflow: 26 zeros before "42" still read as 42, and
        // INT_MIN behind zeros still fits.
        any("zeros beyond any int's digits", "0000000000000000000000000042", true, 42, true);
        any("smallest int behind zeros", "-00000000000000000002147483648", true, INT_MIN, true);
        // Blanks.
        any("empty", "", false, untouched, false);
        any("blanks alone", " \t ", false, untouched, false);
        // Under the ASCII reading, \t, \v, \f, \r and \n around the digits are trimmed. A no-break
        // space is refused there but accepted under the Unicode reading.
        any("ASCII blanks around", " \t\v\f42\r\n", true, 42, true);
        row("ASCII blanks around, unicode", " \t42\r\n", unicode, INT_MIN, INT_MAX, true, 42, true);
        any("blank inside", "4 2", false, untouched, false);
        any("no-break space", QStringLiteral("\u00a042"), false, untouched, false);
        row("no-break space, unicode", QStringLiteral("\u00a042"), unicode, INT_MIN, INT_MAX, true,
            42, true);
        row("line separator and ideographic space, unicode", QStringLiteral("\u300042\u2028"),
            unicode, INT_MIN, INT_MAX, true, 42, true);
        any("information separator", QStringLiteral("\u001c42"), false, untouched, false);
        // Under the ASCII reading the field ends at its first NUL. "42", NUL, "x" reads 42, blanks
        // before the NUL are trimmed, and a leading NUL leaves nothing to read.
        any("text after a NUL is not read", With_nul("42", "x"), true, 42, true);
        any("blanks before a NUL", With_nul("42 ", "9"), true, 42, true);
        any("NUL first", With_nul("", "42"), false, untouched, false);
        // Under the Unicode reading a NUL is text, so "42" followed by NUL is refused.
        row("NUL is text, unicode", With_nul("42", ""), unicode, INT_MIN, INT_MAX, false, untouched,
            false);
        // Other text.
        any("letters", "x", false, untouched, false);
        any("hexadecimal", "0x10", false, untouched, false);
        any("exponent", "1e3", false, untouched, false);
        any("decimal point", "1.0", false, untouched, false);
        any("group separator", "1,000", false, untouched, false);
        any("Arabic-Indic digit", QStringLiteral("\u0663"), false, untouched, false);
        // A fullwidth digit is refused even under the Unicode reading, which widens only the
        // blanks.
        row("fullwidth digit, unicode", QStringLiteral("\uff15"), unicode, INT_MIN, INT_MAX, false,
            untouched, false);
        // Overflow: a number still, but outside every range.
        any("largest int", "2147483647", true, INT_MAX, true);
        // An overflowing field still passes Is_number, but Number_in_range refuses it and leaves
        // the value alone. This holds past 64 bits and for 40 digits of either sign.
        any("one above", "2147483648", false, untouched, true);
        any("smallest int", "-2147483648", true, INT_MIN, true);
        any("one below", "-2147483649", false, untouched, true);
        any("beyond 64 bits", "9223372036854775808", false, untouched, true);
        any("forty digits", QString(40, QLatin1Char('9')), false, untouched, true);
        any("forty digits, negative", QLatin1Char('-') + QString(40, QLatin1Char('9')), false,
            untouched, true);
        row("beyond 64 bits, unicode", "99999999999999999999", unicode, 0, INT_MAX, false,
            untouched, true);
        // Bounds.
        row("low bound", "2", Blanks::Ascii, 2, 3, true, 2, true);
        row("high bound", "3", Blanks::Ascii, 2, 3, true, 3, true);
        row("below the low bound", "1", Blanks::Ascii, 2, 3, false, untouched, true);
        row("above the high bound", "4", Blanks::Ascii, 2, 3, false, untouched, true);
        row("one value", "0", Blanks::Ascii, 0, 0, true, 0, true);
        // With min above max no value fits, so even a valid number is refused.
        row("empty range", "0", Blanks::Ascii, 0, -1, false, untouched, true);
        row("negative range", "-2", Blanks::Ascii, -3, -1, true, -2, true);
        // " 5 " reads as 5 under the Unicode reading, and the bound 4 then refuses it.
        row("bounds apply to the unicode reading", " 5 ", unicode, 0, 4, false, untouched, true);
    }
    void reads_a_field_within_bounds()
    {
        QFETCH(QString, field);
        QFETCH(Blanks, blanks);
        QFETCH(int, min);
        QFETCH(int, max);
        // The value starts at `untouched`, so the "value" column shows whether a refusal wrote to
        // it.
        int value = untouched;
        QTEST(protocol::Number_in_range(field, min, max, &value, blanks), "in_range");
        QTEST(value, "value");
        QTEST(protocol::Is_number(field, blanks), "is_number");
    }

    // The protocol's own reading: whatever the reader refuses reads as 0.
    void number_reads_what_it_refuses_as_zero_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("number");
        QTest::newRow("digits") << "42" << 42;
        // The blanks around the number are trimmed and the minus sign is kept, giving -5.
        QTest::newRow("negative, blanks around") << " -5 " << -5;
        QTest::newRow("text") << "x" << 0;
        QTest::newRow("empty") << "" << 0;
        // An overflow gives 0, not the nearest int bound.
        QTest::newRow("too large") << "2147483648" << 0;
        QTest::newRow("too small") << "-2147483649" << 0;
        // These two rows match the ASCII reading: a no-break space is refused, and a NUL ends the
        // field.
        QTest::newRow("no-break space") << QStringLiteral("\u00a05") << 0;
        QTest::newRow("text after a NUL") << With_nul("5", "x") << 5;
    }
    void number_reads_what_it_refuses_as_zero()
    {
        QFETCH(QString, field);
        QTEST(protocol::Number(field), "number");
    }

    // Every short text over characters that matter, and long numbers at the int
    // bounds: the ASCII reading answers as QString::toInt, the Unicode one as
    // toInt of the trimmed text (a NUL apart, which is text there).
    void reads_as_qt_reads_data()
    {
        QTest::addColumn<Blanks>("blanks");
        QTest::newRow("ASCII blanks: toInt") << Blanks::Ascii;
        QTest::newRow("Unicode blanks: trimmed, then toInt") << Blanks::Unicode;
    }
    void reads_as_qt_reads()
    {
        QFETCH(Blanks, blanks);
        // The 13 characters are digits, signs, ASCII blanks, a letter, a point, two Unicode
        // blanks, an Arabic-Indic digit and NUL.
        const QString alphabet = QStringLiteral("09-+ \t\va.\u00a0\u2028\u0663") + QChar(0);
        // The list starts with the empty string, which every reading must refuse.
        QStringList texts{QString()};
        QStringList shorter = texts;
        // Each pass appends every character to each text of the previous length. That gives 13 +
        // 169 + 2197 + 28561 texts of lengths 1 to 4, plus the empty one.
        for (int length = 1; length <= 4; ++length) {
            QStringList longer;
            for (const QString& text : std::as_const(shorter))
                for (const QChar c : alphabet)
                    longer << text + c;
            texts << longer;
            shorter = longer;
        }
        // Each long number is added bare and also wrapped as " +" … " ", which adds 18 texts.
        for (const char* number : {"2147483647", "2147483648", "-2147483648", "-2147483649",
                                   "4294967296", "9223372036854775807", "9223372036854775808",
                                   "-9223372036854775809", "000000000000000000002147483647"})
            texts << QLatin1String(number) << QLatin1String(" +") + QLatin1String(number) + ' ';
        // 30941 short texts plus the 18 long ones exceed 30000, so this checks that every length
        // was built.
        QVERIFY(texts.size() > 30000);

        for (const QString& text : std::as_const(texts)) {
            // A NUL is text to the Unicode reading, while toInt of the trimmed text would end at
            // it, so the two readings cannot be compared on these texts.
            if (blanks == Blanks::Unicode && text.contains(QChar(0)))
                continue;
            bool ok = false;
            const int expected = (blanks == Blanks::Ascii ? text : text.trimmed()).toInt(&ok);
            int value = untouched;
            const bool read = protocol::Number_in_range(text, INT_MIN, INT_MAX, &value, blanks);
            // The UTF-8 bytes are shown in hex so that blanks and NUL in a failing text stay
            // visible in the message.
            const QByteArray shown = text.toUtf8().toHex();
            QVERIFY2(read == ok, shown.constData());
            // The value must hold Qt's result on success and stay `untouched` on failure.
            QVERIFY2(value == (ok ? expected : untouched), shown.constData());
        }
    }
};

QTEST_APPLESS_MAIN(NumberTest)
#include "tst_number.moc"
