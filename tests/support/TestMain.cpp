#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Tests run without a display and, as root, WebEngine needs its sandbox off.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Test programs do not lie beside the program that shows web pages.
    qputenv("VARNOQUILL_WEB_PAGE_HOST", VQ_WEB_PAGE_HOST);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
