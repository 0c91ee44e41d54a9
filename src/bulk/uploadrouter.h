// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_UPLOADROUTER_H
#define KAVRI_UPLOADROUTER_H

#include <kavri/json.h>

#include <nlohmann/json.hpp>

#include "bulk/uploadstore.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kavri {

/*
 * The bytes a page hands over for a request of its own, in either of two
 * ways: the host reads the page's blob: URL in one piece, or the page sends
 * them in parts. Either way they are kept as one upload until the request
 * that names it takes them, or the document that sent them ends.
 */
class UploadRouter
{
public:
    // Starts reading a blob: URL the page made, of at most `limit` bytes,
    // and calls back later with the bytes or an error; false, with nothing
    // started, when the URL is not the page's to give.
    using BlobDone = std::function<void(std::vector<std::uint8_t> *bytes, const char *error)>;
    using BlobReader = std::function<bool(const QString &url, std::size_t limit, BlobDone done)>;
    // The upload's reply, {"kavriUpload":7} or {"error":...}.
    using Finished = std::function<void(json reply)>;

    UploadRouter();
    ~UploadRouter();
    UploadRouter(const UploadRouter &) = delete;
    UploadRouter &operator=(const UploadRouter &) = delete;

    void setBlobReader(BlobReader reader) { blobReader = std::move(reader); }
    void setLimit(std::size_t bytes) { store.setLimit(bytes); }

    // A part of an upload, {"bytes":...} or {"id":7,"bytes":...}: the reply at once.
    json receivePart(const json &part) { return store.receive(part); }
    // Whether url can be a blob: URL to read at all.
    bool mayRead(const json &url) const { return url.is_string() && blobReader; }
    // The blob: URL of an upload: false when it cannot be read, otherwise
    // finished is called later, when wanted() still says so once the bytes
    // are there (and the router still exists): the bytes are kept only then.
    bool readBlob(const json &url, std::function<bool()> wanted, Finished finished);
    // The blob: URL of a request's own text, too large for the channel: as
    // readBlob, but done gets the bytes (or null and the error) as they are,
    // never held as an upload.
    bool readText(const json &url, std::function<bool()> wanted, BlobDone done);
    // Puts the bytes of the upload a request names in the request's place.
    bool attach(json &request, std::string &error) { return store.attach(request, error); }
    // The document that sent the uploads has gone.
    void clear() { store.clear(); }

    // The text of the error a blob the page may not give gets.
    static const char *notABlob();

private:
    UploadStore store;
    BlobReader blobReader;
    // Shared with the reads under way, which may end after the router.
    std::shared_ptr<UploadRouter *> self;
};

} // namespace Kavri

#endif // KAVRI_UPLOADROUTER_H
