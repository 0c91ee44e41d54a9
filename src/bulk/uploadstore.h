// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_UPLOADSTORE_H
#define KAVRI_UPLOADSTORE_H

#include <kavri/json.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kavri {

// Bytes a page sends in parts, base64 in requests of their own, until the
// request they belong to takes them. A page has no other road for a large
// file to the host on these Qt versions: a custom scheme's handler gets no
// request body, and the host cannot read the page's blobs. What is held is
// bounded, so a page that never finishes its uploads cannot take the host's
// memory; everything goes when the page's document does.
class UploadStore
{
public:
    // Bytes held for all unfinished uploads together, and their number.
    static constexpr std::size_t DefaultLimit = 256u * 1024 * 1024;
    static constexpr std::size_t MaxOpen = 16;

    // Appends the part {"bytes":"<base64>"} (a new upload) or
    // {"id":7,"bytes":"<base64>"} and gives the reply for the page:
    // {"kavriUpload":7}, or {"error":...} with nothing changed.
    json receive(const json &part);

    // Takes bytes read in one piece as a new upload: {"kavriUpload":7}, or
    // {"error":...} when they do not fit.
    json adopt(std::vector<std::uint8_t> &&bytes);

    // A request that names an upload ("kavriUpload":7) gets its bytes in place of
    // the number, as a binary value, and the upload ends. False, with the
    // error for the page and the request untouched, for an unknown number.
    bool attach(json &request, std::string &error);

    // Drops every upload; the page that sent them has gone.
    void clear();

    void setLimit(std::size_t bytes) { limit = bytes; }
    std::size_t heldBytes() const { return held; }
    // Bytes a new upload may still hold.
    std::size_t room() const { return limit > held ? limit - held : 0; }

private:
    std::map<std::uint64_t, std::vector<std::uint8_t>> uploads;
    std::uint64_t lastId = 0;
    std::size_t held = 0;
    std::size_t limit = DefaultLimit;
};

} // namespace Kavri

#endif // KAVRI_UPLOADSTORE_H
