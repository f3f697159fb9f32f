// Process entry: one QApplication and the wired program over the executable's folder. Closing
// the main window ends the program with exit code 0; every change was written when it was made.
#include "AppWiring.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppWiring wiring(AppWiring::programRunDirectory());
    wiring.mainWindow().show();
    return app.exec();
}
