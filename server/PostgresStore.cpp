// PostgreSQL store. Statements go through PQexecParams with every value a parameter; bytea
// values travel as binary parameters and come back in PostgreSQL's hex text form.
#include "server/PostgresStore.h"

#include "server/PostgresMigrations.h"

#include <libpq-fe.h>

#include <cstring>

namespace LettrixServer {
namespace {

using Param = PostgresStore::Param;

Param Text(const std::string& value) {
    return {value, false, false};
}
Param Number(int64_t value) {
    return {std::to_string(value), false, false};
}
Param Optional(const std::optional<std::string>& value) {
    return value ? Text(*value) : Param{{}, true, false};
}
Param Bytes(const uint8_t* data, std::size_t size) {
    return {std::string(reinterpret_cast<const char*>(data), size), false, true};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// bytea in text form: "\x" and two hex digits per byte.
std::vector<uint8_t> FromByteaText(const char* text) {
    std::vector<uint8_t> bytes;
    if (text == nullptr || std::strncmp(text, "\\x", 2) != 0) return bytes;
    const std::size_t length = std::strlen(text);
    for (std::size_t k = 2; k + 1 < length; k += 2) {
        bytes.push_back(static_cast<uint8_t>(HexDigit(text[k]) * 16 + HexDigit(text[k + 1])));
    }
    return bytes;
}

}  // namespace

// A query's result, freed when it goes out of scope.
class PostgresStore::Result {
public:
    explicit Result(pg_result* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int Rows() const { return PQntuples(result_); }
    bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
    std::string Text(int row, int column) const { return PQgetvalue(result_, row, column); }
    int64_t Int(int row, int column) const { return std::stoll(PQgetvalue(result_, row, column)); }
    std::optional<std::string> OptionalText(int row, int column) const {
        if (IsNull(row, column)) return std::nullopt;
        return Text(row, column);
    }
    std::vector<uint8_t> Bytes(int row, int column) const { return FromByteaText(PQgetvalue(result_, row, column)); }

private:
    pg_result* result_;
};

PostgresStore::PostgresStore(const std::string& uri) : db_(PQconnectdb(uri.c_str())) {
    if (PQstatus(db_) != CONNECTION_OK) {
        const std::string message = db_ ? PQerrorMessage(db_) : "out of memory";
        PQfinish(db_);
        db_ = nullptr;
        throw StoreError("cannot connect to PostgreSQL: " + message);
    }
    Execute("SET client_min_messages = warning");
}

PostgresStore::~PostgresStore() {
    PQfinish(db_);
}

PostgresStore::Result PostgresStore::Run(const char* sql, const std::vector<Param>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Param& param : params) {
        values.push_back(param.isNull ? nullptr : param.value.data());
        lengths.push_back(static_cast<int>(param.value.size()));
        formats.push_back(param.isBinary ? 1 : 0);
    }
    pg_result* raw = PQexecParams(db_, sql, static_cast<int>(params.size()), nullptr, values.data(), lengths.data(),
                                  formats.data(), 0);
    const ExecStatusType status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        PQclear(raw);
        throw StoreError(std::string("postgresql: ") + PQerrorMessage(db_));
    }
    return Result(raw);
}

void PostgresStore::Execute(const char* sql) {
    pg_result* result = PQexec(db_, sql);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw StoreError(std::string("postgresql: ") + PQerrorMessage(db_));
}

int PostgresStore::Migrate() {
    Execute("CREATE TABLE IF NOT EXISTS meta (key text PRIMARY KEY, value text NOT NULL)");
    const auto steps = PostgresMigrations();
    int version = 0;
    {
        Result row = Run("SELECT value FROM meta WHERE key = 'schema_version'");
        if (row.Rows() == 1) version = static_cast<int>(row.Int(0, 0));
    }
    while (version < static_cast<int>(steps.size())) {
        Execute("BEGIN");
        try {
            Execute(steps[static_cast<std::size_t>(version)]);
            ++version;
            Run("INSERT INTO meta (key, value) VALUES ('schema_version', $1) ON CONFLICT (key) DO UPDATE SET value = "
                "excluded.value",
                {Number(version)});
            Execute("COMMIT");
        } catch (const StoreError&) {
            Execute("ROLLBACK");
            throw;
        }
    }
    if (version > static_cast<int>(steps.size())) {
        throw StoreError("the store's schema (version " + std::to_string(version) + ") is newer than this server");
    }
    return version;
}

StoreSnapshot PostgresStore::Load(int64_t sinceDay) {
    StoreSnapshot snapshot;
    {
        Result rows =
            Run("SELECT id, name, email, password_hash, token_hash, exp, likes, avatar_status, lang, created_at, "
                "last_seen_at FROM accounts ORDER BY id");
        for (int k = 0; k < rows.Rows(); ++k) {
            AccountRecord account;
            account.id = static_cast<int32_t>(rows.Int(k, 0));
            account.name = rows.Text(k, 1);
            account.email = rows.OptionalText(k, 2);
            account.passwordHash = rows.OptionalText(k, 3);
            const std::vector<uint8_t> hash = rows.Bytes(k, 4);
            if (hash.size() == account.tokenHash.size())
                std::memcpy(account.tokenHash.data(), hash.data(), hash.size());
            account.exp = static_cast<int32_t>(rows.Int(k, 5));
            account.likes = static_cast<int32_t>(rows.Int(k, 6));
            account.avatarStatus = static_cast<int32_t>(rows.Int(k, 7));
            account.lang = rows.Text(k, 8);
            account.createdAt = rows.Int(k, 9);
            account.lastSeenAt = rows.Int(k, 10);
            snapshot.accounts.push_back(std::move(account));
        }
    }
    {
        Result rows = Run("SELECT a, b FROM friendships");
        for (int k = 0; k < rows.Rows(); ++k)
            snapshot.friendships.push_back(
                {static_cast<int32_t>(rows.Int(k, 0)), static_cast<int32_t>(rows.Int(k, 1))});
    }
    {
        Result rows = Run("SELECT from_id, to_id FROM friend_offers");
        for (int k = 0; k < rows.Rows(); ++k)
            snapshot.offers.push_back({static_cast<int32_t>(rows.Int(k, 0)), static_cast<int32_t>(rows.Int(k, 1))});
    }
    {
        Result rows = Run("SELECT giver, receiver, day FROM likes WHERE day >= $1", {Number(sinceDay)});
        for (int k = 0; k < rows.Rows(); ++k) {
            snapshot.likes.push_back(
                {static_cast<int32_t>(rows.Int(k, 0)), static_cast<int32_t>(rows.Int(k, 1)), rows.Int(k, 2)});
        }
    }
    {
        Result rows = Run("SELECT id, game_type, player0, player1, state FROM running_tables ORDER BY id");
        for (int k = 0; k < rows.Rows(); ++k) {
            snapshot.tables.push_back({static_cast<int32_t>(rows.Int(k, 0)), static_cast<int32_t>(rows.Int(k, 1)),
                                       static_cast<int32_t>(rows.Int(k, 2)), static_cast<int32_t>(rows.Int(k, 3)),
                                       rows.Bytes(k, 4)});
        }
    }
    return snapshot;
}

void PostgresStore::Begin() {
    Execute("BEGIN");
}
void PostgresStore::Commit() {
    Execute("COMMIT");
}
void PostgresStore::Rollback() {
    if (PQtransactionStatus(db_) != PQTRANS_IDLE) Execute("ROLLBACK");
}

int32_t PostgresStore::CreateAccount(const AccountRecord& account) {
    Result id =
        Run("INSERT INTO accounts (id, name, email, password_hash, token_hash, exp, likes, avatar_status, lang, "
            "created_at, "
            "last_seen_at) VALUES (nextval('accounts_id_seq'), $1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id",
            {Text(account.name), Optional(account.email), Optional(account.passwordHash),
             Bytes(account.tokenHash.data(), account.tokenHash.size()), Number(account.exp), Number(account.likes),
             Number(account.avatarStatus), Text(account.lang), Number(account.createdAt), Number(account.lastSeenAt)});
    return static_cast<int32_t>(id.Int(0, 0));
}

void PostgresStore::SetName(int32_t id, const std::string& name) {
    Run("UPDATE accounts SET name = $1 WHERE id = $2", {Text(name), Number(id)});
}

void PostgresStore::SetEmailAccount(int32_t id, const std::string& name, const std::string& email,
                                    const std::string& passwordHash) {
    Run("UPDATE accounts SET name = $1, email = $2, password_hash = $3 WHERE id = $4",
        {Text(name), Text(email), Text(passwordHash), Number(id)});
}

void PostgresStore::SetPasswordHash(int32_t id, const std::string& passwordHash) {
    Run("UPDATE accounts SET password_hash = $1 WHERE id = $2", {Text(passwordHash), Number(id)});
}

void PostgresStore::AddExperience(int32_t id, int32_t delta) {
    Run("UPDATE accounts SET exp = GREATEST(exp + $1, 0) WHERE id = $2", {Number(delta), Number(id)});
}

void PostgresStore::SetAvatar(int32_t id, const std::vector<uint8_t>& jpeg, int64_t version, int32_t status) {
    Run("INSERT INTO avatars (account_id, jpeg, version, updated_at) VALUES ($1, $2, $3, extract(epoch FROM "
        "now())::bigint) "
        "ON CONFLICT (account_id) DO UPDATE SET jpeg = excluded.jpeg, version = excluded.version, updated_at = "
        "excluded.updated_at",
        {Number(id), Bytes(jpeg.data(), jpeg.size()), Number(version)});
    Run("UPDATE accounts SET avatar_status = $1 WHERE id = $2", {Number(status), Number(id)});
}

std::optional<PictureRecord> PostgresStore::Picture(int32_t id) {
    Result row = Run("SELECT jpeg, version FROM avatars WHERE account_id = $1", {Number(id)});
    if (row.Rows() != 1) return std::nullopt;
    return PictureRecord{id, row.Bytes(0, 0), row.Int(0, 1)};
}

void PostgresStore::TouchAccount(int32_t id, int64_t now) {
    Run("UPDATE accounts SET last_seen_at = $1 WHERE id = $2", {Number(now), Number(id)});
}

void PostgresStore::AddFriendship(int32_t a, int32_t b, int64_t now) {
    Run("INSERT INTO friendships (a, b, since) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
        {Number(std::min(a, b)), Number(std::max(a, b)), Number(now)});
}

void PostgresStore::RemoveFriendship(int32_t a, int32_t b) {
    Run("DELETE FROM friendships WHERE a = $1 AND b = $2", {Number(std::min(a, b)), Number(std::max(a, b))});
}

void PostgresStore::AddOffer(int32_t from, int32_t to, int64_t now) {
    Run("INSERT INTO friend_offers (from_id, to_id, created_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
        {Number(from), Number(to), Number(now)});
}

void PostgresStore::RemoveOffer(int32_t from, int32_t to) {
    Run("DELETE FROM friend_offers WHERE from_id = $1 AND to_id = $2", {Number(from), Number(to)});
}

void PostgresStore::AddLike(int32_t giver, int32_t receiver, int64_t day) {
    Run("INSERT INTO likes (giver, receiver, day) VALUES ($1, $2, $3)", {Number(giver), Number(receiver), Number(day)});
    Run("UPDATE accounts SET likes = likes + 1 WHERE id = $1", {Number(receiver)});
}

int32_t PostgresStore::ReserveTableIds(int32_t count) {
    if (count < 1) throw StoreError("a table number block needs at least one number");
    // The sequence moves past the whole block at once; numbers are never handed out twice.
    Result row = Run("SELECT setval('table_id_seq', nextval('table_id_seq') + $1 - 1)", {Number(count)});
    return static_cast<int32_t>(row.Int(0, 0) - count + 1);
}

void PostgresStore::SaveCheckpoint(const TableCheckpoint& table, int64_t now) {
    Run("INSERT INTO running_tables (id, game_type, player0, player1, state, updated_at) VALUES ($1, $2, $3, $4, $5, "
        "$6) "
        "ON CONFLICT (id) DO UPDATE SET state = excluded.state, updated_at = excluded.updated_at",
        {Number(table.id), Number(table.gameType), Number(table.player0), Number(table.player1),
         Bytes(table.state.data(), table.state.size()), Number(now)});
}

void PostgresStore::DeleteCheckpoint(int32_t tableId) {
    Run("DELETE FROM running_tables WHERE id = $1", {Number(tableId)});
}

void PostgresStore::SaveGame(const GameRecord& game) {
    Run("INSERT INTO games (id, game_type, player0, player1, score0, score1, result0, reason, start_word, turns, "
        "started_at, ended_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) ON CONFLICT (id) DO NOTHING",
        {Number(game.id), Number(game.gameType), Number(game.player0), Number(game.player1), Number(game.score0),
         Number(game.score1), Number(game.result0), Text(game.reason), Text(game.startWord), Text(game.turns),
         Number(game.startedAt), Number(game.endedAt)});
}

std::optional<GameRecord> PostgresStore::FindGame(int32_t tableId) {
    Result row =
        Run("SELECT id, game_type, player0, player1, score0, score1, result0, reason, start_word, turns, started_at, "
            "ended_at FROM games WHERE id = $1",
            {Number(tableId)});
    if (row.Rows() != 1) return std::nullopt;
    GameRecord game;
    game.id = static_cast<int32_t>(row.Int(0, 0));
    game.gameType = static_cast<int32_t>(row.Int(0, 1));
    game.player0 = static_cast<int32_t>(row.Int(0, 2));
    game.player1 = static_cast<int32_t>(row.Int(0, 3));
    game.score0 = static_cast<int32_t>(row.Int(0, 4));
    game.score1 = static_cast<int32_t>(row.Int(0, 5));
    game.result0 = static_cast<int32_t>(row.Int(0, 6));
    game.reason = row.Text(0, 7);
    game.startWord = row.Text(0, 8);
    game.turns = row.Text(0, 9);
    game.startedAt = row.Int(0, 10);
    game.endedAt = row.Int(0, 11);
    return game;
}

void PostgresStore::CountReport(const ReportKey& key) {
    Run("INSERT INTO promo_reports (day, platform, language, bundle, type, subject, count) VALUES ($1, $2, $3, $4, $5, "
        "$6, 1) "
        "ON CONFLICT (day, platform, language, bundle, type, subject) DO UPDATE SET count = promo_reports.count + 1",
        {Number(key.day), Text(key.platform), Text(key.language), Text(key.bundle), Text(key.type), Text(key.subject)});
}

void PostgresStore::AddWordSuggestion(const std::string& word, int32_t accountId, int64_t now) {
    Run("INSERT INTO word_suggestions (word, account_id, created_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
        {Text(word), Number(accountId), Number(now)});
}

}  // namespace LettrixServer
