// What the HTTP side needs from the game side. Both run on the hub's network thread; the calls that
// wait for the store are coroutines.
#pragma once
#include "server/StoreRecords.h"

#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace LettrixServer {

struct ServedPicture {
    std::vector<uint8_t> jpeg;
    int64_t version = 0;
};

enum class UploadVerdict { Stored, TooMany, Failed };

class HttpBackend {
public:
    virtual ~HttpBackend() = default;

    // Uses up the account's upload token when it is that token, unused and fresh (single use
    // either way); true when the upload may go on.
    virtual bool TakeUploadToken(int32_t accountId, int64_t token) = 0;
    // The hourly upload limit, then the store; returns once the picture is durable.
    virtual asio::awaitable<UploadVerdict> StorePicture(int32_t accountId, std::vector<uint8_t> jpeg) = 0;
    // The account's picture if one may be shown; nullptr for none.
    virtual asio::awaitable<std::shared_ptr<const ServedPicture>> Picture(int32_t accountId) = 0;
    virtual void CountReport(const ReportKey& key) = 0;
};

}  // namespace LettrixServer
