// HelpBrowser: a top-level window showing the HTML help pages that live in the
// "help" directory next to the executable, with Home, Back and Close buttons.
// Each window stands alone and deletes itself when closed: never keep a pointer
// to one beyond the event that made it.
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;

class HelpBrowser : public QWidget {
    Q_OBJECT

public:
    HelpBrowser(const QString& path, const QString& page, QWidget* parent = nullptr);

    // Opens one more help window on a page of the installed help directory and
    // returns at once; the window lives until the user closes it.
    static void ShowPage(const QString& page);

private slots:
    void updateWindowTitle();

private:
    QTextBrowser* text_browser = nullptr;
    QPushButton* home_button = nullptr;
    QPushButton* back_button = nullptr;
    QPushButton* close_button = nullptr;
};
