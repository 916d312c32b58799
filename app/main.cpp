#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vesk Varnoquill"));
    QMainWindow window;
    window.show();
    return QApplication::exec();
}
