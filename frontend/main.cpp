#include <QApplication>

#include "frontend/renderarea.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    RenderArea board;
    board.resize(1000, 700);
    board.show();
    return app.exec();
}
