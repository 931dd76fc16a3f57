// The help window and the help pages shipped with the program.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QtTest>

#include "frontend/help_browser.h"

namespace {

// Relative to the help directory passed to the browser. The URLs in the tests below are resolved
// the same way.
const QString contents_page = "quorbel_contents.html";

// `QUORBEL_SOURCE_DIR` is a compile-time string. Most tests read the pages from the source tree
// rather than from beside the built program.
QString Source_help_dir()
{
    return QString(QUORBEL_SOURCE_DIR) + "/help";
}

QTextBrowser* Browser_of(QWidget* window)
{
    return window->findChild<QTextBrowser*>();
}

// Matches the full button text, including the `&` mnemonic marker, and returns nullptr when no
// button matches.
QPushButton* Button_of(QWidget* window, const QString& text)
{
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        if (button->text() == text)
            return button;
    return nullptr;
}

// Collects only top-level help windows. A window counts here until it is actually deleted, not
// merely hidden.
QList<HelpBrowser*> Open_help_windows()
{
    QList<HelpBrowser*> windows;
    const QList<QWidget*> top_level = QApplication::topLevelWidgets();
    for (QWidget* widget : top_level)
        if (HelpBrowser* browser = qobject_cast<HelpBrowser*>(widget))
            windows.append(browser);
    return windows;
}

// Every link and picture of a page: anchors by their href, images by their name.
QStringList References_of(const QString& html)
{
    // Lets Qt's own HTML parser find links and pictures, instead of scanning the text. An anchor
    // with an empty href is skipped.
    QTextDocument document;
    document.setHtml(html);
    QStringList references;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                references.append(format.anchorHref());
            if (format.isImageFormat())
                references.append(format.toImageFormat().name());
        }
    }
    // Duplicates are removed, keeping the order of first appearance.
    references.removeDuplicates();
    return references;
}

QString Read_file(const QString& path)
{
    QFile file(path);
    // An empty result covers both an unreadable file and an empty one. The caller's single
    // emptiness check relies on this.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void Close_and_wait_for_deletion(QWidget* window)
{
    QPointer<QWidget> guard(window);
    // Help windows delete themselves on close through a deferred delete, so the QPointer is polled
    // until it turns null.
    window->close();
    QTRY_VERIFY(guard.isNull());
}

}  // namespace

class TestHelpBrowser : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, so the window counts in `ShowPage` tests start from zero.
    void cleanup()
    {
        const QList<HelpBrowser*> windows = Open_help_windows();
        for (HelpBrowser* window : windows)
            Close_and_wait_for_deletion(window);
    }

    void opens_on_the_contents_page()
    {
        HelpBrowser* window = new HelpBrowser(Source_help_dir(), contents_page);
        QTextBrowser* browser = Browser_of(window);
        QVERIFY(browser);
        // The source stays relative, and the search path supplies the directory.
        QCOMPARE(browser->source(), QUrl(contents_page));
        QCOMPARE(browser->searchPaths(), QStringList() << Source_help_dir());
        QVERIFY(!browser->toPlainText().isEmpty());
        // The title is "Help: " followed by the page's HTML title.
        QCOMPARE(window->windowTitle(), QString("Help: Quorbel help: contents"));
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        delete window;
    }

    // A breadth-first walk from the contents page. The walk fails on a link outside the help
    // directory or to a missing file, and the final loop fails on any page the walk cannot reach.
    void every_link_of_every_page_resolves()
    {
        const QDir dir(Source_help_dir());
        QVERIFY(dir.exists(contents_page));

        // Walk the pages from the contents page, so that a page nobody links to
        // is found as well as a link to nowhere.
        QSet<QString> reached;
        QQueue<QString> pending;
        pending.enqueue(contents_page);
        reached.insert(contents_page);
        while (!pending.isEmpty()) {
            const QString page = pending.dequeue();
            const QString html = Read_file(dir.filePath(page));
            QVERIFY2(!html.isEmpty(), qPrintable(page + " is empty or unreadable"));
            QTextDocument document;
            document.setHtml(html);
            QVERIFY2(!document.metaInformation(QTextDocument::DocumentTitle).isEmpty(),
                     qPrintable(page + " has no title"));
            const QStringList references = References_of(html);
            for (const QString& reference : references) {
                const QUrl url(reference);
                // An empty scheme excludes web and file URLs. An empty path excludes links that
                // are only a fragment.
                QVERIFY2(url.scheme().isEmpty() && !url.path().isEmpty(),
                         qPrintable(page + " refers outside the help pages: " + reference));
                const QString target = url.path();
                QVERIFY2(QFileInfo(dir.filePath(target)).isFile(),
                         qPrintable(page + " refers to a missing file: " + reference));
                // Only HTML pages are walked further. Images are only checked to exist.
                if (target.endsWith(".html") && !reached.contains(target)) {
                    reached.insert(target);
                    pending.enqueue(target);
                }
            }
        }
        const QStringList all_pages = dir.entryList(QStringList() << "*.html", QDir::Files);
        for (const QString& page : all_pages)
            QVERIFY2(reached.contains(page), qPrintable(page + " is not reachable from the contents"));
        // Guards against a contents page with no links, which would pass every other check.
        QVERIFY(reached.size() > 1);
    }

    void home_and_back_follow_the_history()
    {
        HelpBrowser* window = new HelpBrowser(Source_help_dir(), contents_page);
        QTextBrowser* browser = Browser_of(window);
        QPushButton* home = Button_of(window, "&Home");
        QPushButton* back = Button_of(window, "&Back");
        QVERIFY(home && back);

        // `turns.html` and `scoring.html` must exist in the help directory, and their titles are
        // compared exactly.
        browser->setSource(QUrl("turns.html"));
        browser->setSource(QUrl("scoring.html"));
        QCOMPARE(window->windowTitle(), QString("Help: Quorbel help: scoring and winning"));

        back->click();
        QCOMPARE(browser->source(), QUrl("turns.html"));
        QCOMPARE(window->windowTitle(), QString("Help: Quorbel help: turns, passing and resigning"));

        // Home jumps straight to the contents page from any page, however deep the history.
        browser->setSource(QUrl("clocks.html"));
        home->click();
        QCOMPARE(browser->source(), QUrl(contents_page));
        QCOMPARE(window->windowTitle(), QString("Help: Quorbel help: contents"));
        delete window;
    }

    void a_page_without_title_gives_a_bare_title()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath("plain.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is written and closed before the browser reads it.
        file.write("<html><body><p>No title here.</p></body></html>");
        file.close();

        HelpBrowser* window = new HelpBrowser(dir.path(), "plain.html");
        QVERIFY(Browser_of(window)->toPlainText().contains("No title here."));
        // With no HTML title, the window title is the bare prefix.
        QCOMPARE(window->windowTitle(), QString("Help: "));
        delete window;
    }

    void show_page_opens_independent_windows_that_delete_themselves()
    {
        QCOMPARE(Open_help_windows().size(), 0);
        // Each call opens a new window, even for the same page. Two calls therefore give two
        // windows.
        HelpBrowser::ShowPage(contents_page);
        HelpBrowser::ShowPage(contents_page);
        const QList<HelpBrowser*> windows = Open_help_windows();
        QCOMPARE(windows.size(), 2);
        for (HelpBrowser* window : windows) {
            QVERIFY(window->isVisible());
            QVERIFY(window->parentWidget() == nullptr);
            QVERIFY(!window->isModal());
            QCOMPARE(window->size(), QSize(800, 600));
            QCOMPARE(Browser_of(window)->source(), QUrl(contents_page));
            // `ShowPage` reads from the `help` directory beside the executable, not from the
            // source tree.
            QCOMPARE(Browser_of(window)->searchPaths(),
                     QStringList() << QCoreApplication::applicationDirPath() + "/help");
        }

        // Each window keeps its own history.
        QTextBrowser* first = Browser_of(windows[0]);
        first->setSource(QUrl("turns.html"));
        QVERIFY(first->isBackwardAvailable());
        // Navigating in one window adds no history to the other.
        QVERIFY(!Browser_of(windows[1])->isBackwardAvailable());

        QPointer<HelpBrowser> closed(windows[0]);
        // The Close button deletes the window, and the other window stays open and visible.
        Button_of(windows[0], "&Close")->click();
        QTRY_VERIFY(closed.isNull());
        QCOMPARE(Open_help_windows().size(), 1);
        QVERIFY(Open_help_windows().first()->isVisible());
    }

    void escape_closes_only_its_own_window()
    {
        HelpBrowser::ShowPage(contents_page);
        HelpBrowser::ShowPage(contents_page);
        QList<HelpBrowser*> windows = Open_help_windows();
        QCOMPARE(windows.size(), 2);
        HelpBrowser* target = windows[1];
        QPointer<HelpBrowser> guard(target);
        // The target is made the active window before the key is sent. Escape then deletes only
        // that window and leaves the other one open.
        target->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(target));
        QTest::keyClick(target, Qt::Key_Escape);
        QTRY_VERIFY(guard.isNull());
        windows = Open_help_windows();
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows.first()->isVisible());
    }
};

QTEST_MAIN(TestHelpBrowser)
#include "tst_help_browser.moc"
