// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/uploadrouter.h"

namespace Kavri {

UploadRouter::UploadRouter()
    : self(std::make_shared<UploadRouter *>(this))
{
}

UploadRouter::~UploadRouter()
{
    *self = nullptr;
}

const char *UploadRouter::notABlob()
{
    return "bad upload: not a blob of this page";
}

bool UploadRouter::readBlob(const json &url, std::function<bool()> wanted, Finished finished)
{
    if (!url.is_string() || !blobReader)
        return false;
    auto done = [alive = self, wanted = std::move(wanted), finished = std::move(finished)](
                    std::vector<std::uint8_t> *bytes, const char *error) {
        UploadRouter *router = *alive;
        // Its document has gone, or the page gave up: the bytes are nobody's.
        if (!router || !wanted())
            return;
        finished(bytes ? router->store.adopt(std::move(*bytes)) : json{{"error", error}});
    };
    return blobReader(QString::fromStdString(url.get<std::string>()), store.room(), std::move(done));
}

bool UploadRouter::readText(const json &url, std::function<bool()> wanted, BlobDone done)
{
    if (!url.is_string() || !blobReader)
        return false;
    auto read = [alive = self, wanted = std::move(wanted), done = std::move(done)](
                    std::vector<std::uint8_t> *bytes, const char *error) {
        if (!*alive || !wanted())
            return;
        done(bytes, error);
    };
    // As large as an upload may be: the text is held only while it is read.
    return blobReader(QString::fromStdString(url.get<std::string>()), store.room(), std::move(read));
}

} // namespace Kavri
