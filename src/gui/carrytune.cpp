// Start-up: the application, the main window, the hidden About window, the event loop.

#include "tform1.h"
#include "tform2.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Carrytune");
    QApplication::setApplicationDisplayName("Carrytune");
    QApplication::setApplicationVersion("1.0.0.0");
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form1->show();
    const int status = QApplication::exec();
    delete Form2;
    delete Form1;
    return status;
}
