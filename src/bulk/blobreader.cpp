// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/blobreader.h"

#include "bulk/blobrule.h"

#include <QtCore/QFile>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineDownloadRequest>
using DownloadItem = QWebEngineDownloadRequest;
#else
#include <QWebEngineDownloadItem>
using DownloadItem = QWebEngineDownloadItem;
#endif

#include <memory>

namespace Kavri {

// Reads a blob: URL of the viewed page by having the page download it and catching that download
// on the page's profile. read() queues a Pending entry and starts the download;
// downloadRequested() finds the entry by URL and page, steers the download into a temporary
// directory, and reads and removes the file once it has finished. The reader is the context of its
// connections, so destroying it also stops its callbacks.
BlobReader::BlobReader(QWebEngineView *view)
    : QObject(view)
    , view(view)
{
}

void BlobReader::watch(QWebEngineProfile *profile)
{
    // A second connection to the same profile would run downloadRequested() twice for one
    // download.
    if (profiles.contains(profile))
        return;
    profiles.insert(profile);
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [this](DownloadItem *item) { downloadRequested(item); });
    // Without this a later profile at the same address would be taken for a watched one.
    connect(profile, &QObject::destroyed, this, [this, profile] { profiles.remove(profile); });
}

bool BlobReader::read(const QString &url, std::size_t limit, Done done)
{
    QWebEnginePage *page = view->page();
    const QUrl blob(url, QUrl::StrictMode);
    if (!page || !directory.isValid() || pending.size() >= MaxReads || !isOwnBlob(blob, page->url()))
        return false;
    // Watching and queuing come before download(), so the signal finds its entry however soon it
    // is emitted.
    watch(page->profile());
    pending.push_back({blob, page, limit, std::move(done)});
    page->download(blob);
    return true;
}

void BlobReader::downloadRequested(QObject *download)
{
    auto *item = static_cast<DownloadItem *>(download);
    auto match = pending.end();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        // The page pointer turns null when the page is destroyed; the test keeps such an entry
        // from matching a download that has no page.
        if (it->url == item->url() && it->page && it->page == item->page()) {
            match = it;
            break;
        }
    }
    // The user's own downloads, and other pages', are the application's.
    if (match == pending.end())
        return;
    // Moved out before the erase destroys the entry, and shared because both lambdas below outlive
    // this call.
    auto read = std::make_shared<Pending>(std::move(*match));
    pending.erase(match);

    // The counter gives each download a file of its own, even for the same URL.
    const QString name = QStringLiteral("upload-%1.bin").arg(++files);
    const QString path = directory.filePath(name);
    item->setDownloadDirectory(directory.path());
    item->setDownloadFileName(name);
    const QPointer<DownloadItem> guarded(item);
    // An unknown total is negative, and cast to std::size_t it would look enormous, hence bytes >
    // 0.
    auto checkSize = [guarded, read](qint64 bytes) {
        if (guarded && bytes > 0 && std::size_t(bytes) > read->limit)
            guarded->cancel();
    };
    auto finished = [guarded, read, path] {
        if (!guarded || !read->done)
            return;
        // Emptying the shared callback makes a second finish signal do nothing.
        const Done done = std::move(read->done);
        read->done = nullptr;
        const bool completed = guarded->state() == DownloadItem::DownloadCompleted;
        // Tells a download cancelled for its size from one that failed otherwise.
        const bool tooLarge = std::size_t(qMax<qint64>(guarded->receivedBytes(), guarded->totalBytes())) > read->limit;
        QFile file(path);
        std::vector<std::uint8_t> bytes;
        bool ok = completed && !tooLarge && file.open(QIODevice::ReadOnly) && file.size() >= 0
            && std::size_t(file.size()) <= read->limit;
        if (ok) {
            bytes.resize(std::size_t(file.size()));
            ok = file.read(reinterpret_cast<char *>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
        }
        file.close();
        QFile::remove(path);
        if (ok)
            done(&bytes, nullptr);
        else
            done(nullptr, tooLarge ? "upload too large" : "bad upload: the blob could not be read");
    };
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    connect(item, &DownloadItem::totalBytesChanged, this, [guarded, checkSize] {
        if (guarded)
            checkSize(guarded->totalBytes());
    });
    connect(item, &DownloadItem::receivedBytesChanged, this, [guarded, checkSize] {
        if (guarded)
            checkSize(guarded->receivedBytes());
    });
    connect(item, &DownloadItem::isFinishedChanged, this, finished);
#else
    connect(item, &DownloadItem::downloadProgress, this, [checkSize](qint64 received, qint64 total) {
        checkSize(qMax(received, total));
    });
    connect(item, &DownloadItem::finished, this, finished);
#endif
    // Comes last: the directory and name must be set before accepting, and the signals connected
    // by then.
    item->accept();
}

} // namespace Kavri
