// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Another program the user drags files from: a window at the position
// given that starts a drag of the files given, through the window
// system, as soon as the pointer presses it.
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>

class Source : public QWidget
{
public:
    explicit Source(QList<QUrl> files) : files(std::move(files)) {}

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls(files);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("drag done: %d\n", int(done));
        std::fflush(stdout);
    }
    void showEvent(QShowEvent *) override
    {
        std::printf("shown\n");
        std::fflush(stdout);
    }

private:
    QList<QUrl> files;
};

// dragsource x y file...
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4)
        return 2;
    QList<QUrl> files;
    for (int i = 3; i < arguments.size(); ++i)
        files << QUrl::fromLocalFile(arguments.at(i));
    Source source(files);
    source.setGeometry(arguments.at(1).toInt(), arguments.at(2).toInt(), 200, 200);
    source.show();
    return app.exec();
}
