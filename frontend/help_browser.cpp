#include "frontend/help_browser.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpBrowser::HelpBrowser(const QString& path, const QString& page, QWidget* parent)
    : QWidget(parent)
{
    // Qt 6 has no group-leader attribute; a window without parent and without
    // modality already stays usable next to the main window and its dialogs.
    setAttribute(Qt::WA_DeleteOnClose);

    text_browser = new QTextBrowser;
    home_button = new QPushButton(tr("&Home"));
    back_button = new QPushButton(tr("&Back"));
    close_button = new QPushButton(tr("&Close"));
    close_button->setShortcut(QKeySequence(tr("Esc")));

    QHBoxLayout* button_layout = new QHBoxLayout;
    button_layout->addWidget(home_button);
    button_layout->addWidget(back_button);
    button_layout->addStretch();
    button_layout->addWidget(close_button);

    // The layouts reparent the browser and the buttons to this window, which then
    // deletes them with itself.
    QVBoxLayout* main_layout = new QVBoxLayout(this);
    main_layout->addLayout(button_layout);
    main_layout->addWidget(text_browser);

    connect(home_button, &QPushButton::clicked, text_browser, &QTextBrowser::home);
    connect(back_button, &QPushButton::clicked, text_browser, &QTextBrowser::backward);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    connect(text_browser, &QTextBrowser::sourceChanged, this, &HelpBrowser::updateWindowTitle);

    text_browser->setSearchPaths(QStringList() << path);
    text_browser->setSource(QUrl(page));
}

void HelpBrowser::updateWindowTitle()
{
    setWindowTitle(tr("Help: %1").arg(text_browser->documentTitle()));
}

void HelpBrowser::ShowPage(const QString& page)
{
    const QString path = QCoreApplication::applicationDirPath() + "/help";
    // Deleted by itself when the user closes it (WA_DeleteOnClose).
    HelpBrowser* browser = new HelpBrowser(path, page);
    browser->resize(800, 600);
    browser->show();
}
