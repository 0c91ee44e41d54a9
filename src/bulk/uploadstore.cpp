// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/uploadstore.h"

#include <QtCore/QByteArray>

#include <nlohmann/json.hpp>


namespace Kavri {

namespace {

// Collects uploads, from base64 parts or in one piece, and hands each over as a binary JSON value.
// receive() and adopt() put bytes into the map, attach() takes an upload out and clear() drops
// them all; each adjusts held, which must stay the sum of the stored sizes because room() is
// worked out from it. Numbers come from lastId, which clear() leaves alone, so an old number does
// not come to name a newer upload.
const char BadPart[] = "bad upload: expected {\"bytes\":base64}, with the upload's \"id\" after the first part";

json failure(const char *error)
{
    return json{{"error", error}};
}

// The number of an upload as the page wrote it: a positive integer.
bool readId(const json &value, std::uint64_t &id)
{
    if (!value.is_number_unsigned() && !value.is_number_integer())
        return false;
    // Unsigned values pass is_number_integer() too, so one above the signed 64-bit maximum turns
    // negative here and is refused: 7 passes, while 0, -3 and 9223372036854775808 do not.
    if (value.is_number_integer() && value.get<std::int64_t>() <= 0)
        return false;
    id = value.get<std::uint64_t>();
    return id != 0;
}

} // namespace

json UploadStore::receive(const json &part)
{
    if (!part.is_object())
        return failure(BadPart);
    const auto bytes = part.find("bytes");
    if (bytes == part.end() || !bytes->is_string())
        return failure(BadPart);
    const std::string &text = bytes->get_ref<const std::string &>();
    // fromRawData() wraps the text without copying it, which works because part outlives the
    // decoding.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(text.data(), int(text.size())), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return failure("bad upload: the bytes are not base64");
    const std::size_t size = std::size_t(decoded.decoded.size());
    // Tested before an upload is opened, so a first part that is refused leaves no empty entry
    // behind.
    if (size > room())
        return failure("upload too large");

    std::uint64_t id = 0;
    const auto given = part.find("id");
    if (given == part.end() || given->is_null()) {
        if (uploads.size() >= MaxOpen)
            return failure("too many uploads");
        // Counting starts at 1, as readId() refuses 0.
        id = ++lastId;
        uploads[id];
    } else if (!readId(*given, id) || uploads.find(id) == uploads.end()) {
        return failure("unknown upload");
    }
    std::vector<std::uint8_t> &target = uploads[id];
    const auto *begin = reinterpret_cast<const std::uint8_t *>(decoded.decoded.constData());
    target.insert(target.end(), begin, begin + size);
    held += size;
    return json{{"kavriUpload", id}};
}

json UploadStore::adopt(std::vector<std::uint8_t> &&bytes)
{
    if (bytes.size() > room())
        return failure("upload too large");
    if (uploads.size() >= MaxOpen)
        return failure("too many uploads");
    const std::uint64_t id = ++lastId;
    held += bytes.size();
    uploads[id] = std::move(bytes);
    return json{{"kavriUpload", id}};
}

bool UploadStore::attach(json &request, std::string &error)
{
    json &named = request["kavriUpload"];
    std::uint64_t id = 0;
    const auto found = readId(named, id) ? uploads.find(id) : uploads.end();
    if (found == uploads.end()) {
        error = "unknown upload";
        return false;
    }
    // The size is subtracted before the move, which empties the vector.
    held -= found->second.size();
    named = json::binary(std::move(found->second));
    uploads.erase(found);
    return true;
}

void UploadStore::clear()
{
    uploads.clear();
    held = 0;
}

} // namespace Kavri
