// Opens the store a URI names.
#include "server/Store.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace LettrixServer {

// Picks the store by the URI's case-sensitive prefix: "sqlite:data/game.db" opens the path
// "data/game.db", while a PostgreSQL URI is passed on whole and fullSync plays no part.
std::unique_ptr<Store> OpenStore(const std::string& uri, bool fullSync) {
    constexpr std::string_view sqlitePrefix = "sqlite:";
    if (uri.starts_with(sqlitePrefix)) return std::make_unique<SqliteStore>(uri.substr(sqlitePrefix.size()), fullSync);
    if (uri.starts_with("postgresql://") || uri.starts_with("postgres://")) return std::make_unique<PostgresStore>(uri);
    throw StoreError("unknown store address (expected sqlite:PATH or postgresql://...): " + uri);
}

}  // namespace LettrixServer
