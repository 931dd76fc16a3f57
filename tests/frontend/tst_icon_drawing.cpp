// The board widget's icons: every paint draws an image from the one icon made for
// it on first use, so a paint neither reads and scales the image again nor adds
// another copy to the pixmap cache.
#include <QtTest>

#include <QPixmap>

#include "frontend/renderarea.h"
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

class TestIconDrawing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void each_image_is_drawn_from_one_pixmap_data();
    void each_image_is_drawn_from_one_pixmap();
    void an_image_the_resources_lack_draws_nothing();
};

void TestIconDrawing::initTestCase()
{
    Q_INIT_RESOURCE(quorbel);
    QVERIFY(QDir::setCurrent(QStringLiteral(QUORBEL_SOURCE_DIR)));
}

void TestIconDrawing::each_image_is_drawn_from_one_pixmap_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("side");
    QTest::newRow("centre icon") << ":/images/center.png" << 30;
    QTest::newRow("pass") << ":/images/pass.png" << 30;
    QTest::newRow("pass for the rest of the game") << ":/images/pass_all.png" << 30;
    QTest::newRow("resignation") << ":/images/resign.png" << 30;
    QTest::newRow("scroll arrow at the margin's size") << ":/images/up_arrow.png" << 12;
}

void TestIconDrawing::each_image_is_drawn_from_one_pixmap()
{
    QFETCH(QString, resource);
    QFETCH(int, side);
    RenderArea area;
    game_fixture::Stay_offline(area);
    const QPixmap first = area.Icon_pixmap(resource, side);
    QVERIFY(!first.isNull());
    QVERIFY(first.width() <= side && first.height() <= side);
    // Another image in between, as a paint draws several.
    QVERIFY(!area.Icon_pixmap(QStringLiteral(":/images/down_arrow.png"), side).isNull());
    QCOMPARE(area.Icon_pixmap(resource, side).cacheKey(), first.cacheKey());
}

void TestIconDrawing::an_image_the_resources_lack_draws_nothing()
{
    RenderArea area;
    game_fixture::Stay_offline(area);
    QVERIFY(area.Icon_pixmap(QStringLiteral(":/images/no_such_icon.png"), 30).isNull());
}

QUORBEL_TEST_MAIN(TestIconDrawing)
#include "tst_icon_drawing.moc"
