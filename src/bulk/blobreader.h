// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_BLOBREADER_H
#define KAVRI_BLOBREADER_H

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace Kavri {

// Reads a blob the page in the view made, as a download of its blob: URL:
// the bytes pass from the browser's blob store to a file without crossing
// the renderer or the web channel, which on these Qt versions is by far the
// quickest way for a large file to reach the host. Only downloads this
// reader asked for are taken; the file is removed once read.
class BlobReader : public QObject
{
public:
    // bytes on success, else null and the error for the page.
    using Done = std::function<void(std::vector<std::uint8_t> *bytes, const char *error)>;

    explicit BlobReader(QWebEngineView *view);

    // Starts reading url, at most limit bytes, and calls done once, later;
    // nothing is called after the reader is gone. False, with nothing
    // started, for a URL that is not a blob of the page's document, or while
    // too many reads are under way.
    bool read(const QString &url, std::size_t limit, Done done);
    static constexpr std::size_t MaxReads = 16;

private:
    struct Pending
    {
        QUrl url;
        QPointer<QWebEnginePage> page;
        std::size_t limit = 0;
        Done done;
    };

    void watch(QWebEngineProfile *profile);
    // Takes the download that one of our reads started.
    void downloadRequested(QObject *download);

    QWebEngineView *view;
    QSet<QWebEngineProfile *> profiles;
    std::vector<Pending> pending;
    QTemporaryDir directory;
    unsigned files = 0;
};

} // namespace Kavri

#endif // KAVRI_BLOBREADER_H
