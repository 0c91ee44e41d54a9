// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The self-test's reading of a window captured from the X server: a page
// draws many colours, a window that shows nothing of it one or two.
#include "testendpoint/screencheck.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

class TestScreenCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void capture_data();
    void capture();
};

namespace {

QImage filled(const QColor &colour)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A white page with a line of dark, antialiased text on it.
QImage page()
{
    QImage image = filled(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(28);
    painter.setFont(font);
    painter.drawText(QRect(10, 10, 280, 180), Qt::TextWordWrap, QStringLiteral("Hello, template! Clock 12:34:56"));
    painter.fillRect(QRect(0, 0, 300, 32), QColor(40, 44, 52));
    return image;
}

} // namespace

void TestScreenCheck::capture_data()
{
    QTest::addColumn<QImage>("capture");
    QTest::addColumn<QString>("problem");
    QTest::newRow("black window") << filled(Qt::black)
                                  << QStringLiteral("the screen shows nothing of the page (1 colours in the window)");
    QTest::newRow("not captured") << QImage() << QStringLiteral("the window could not be captured from the screen");
    QTest::newRow("a page") << page() << QString();
}

void TestScreenCheck::capture()
{
    QFETCH(QImage, capture);
    QFETCH(QString, problem);
    QCOMPARE(Kavri::screenImageProblem(capture), problem);
}

QTEST_MAIN(TestScreenCheck)
#include "tst_screencheck.moc"
