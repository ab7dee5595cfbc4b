// PostgreSQL store. Every statement is prepared once per connection and run with every value a
// parameter; bytea values travel as binary parameters and come back in PostgreSQL's hex text
// form. Inside a transaction the statements go out in pipeline mode: the statements up to the
// pipeline's sync run as one transaction, committed at the sync when none failed.
#include "server/PostgresStore.h"

#include "server/PostgresMigrations.h"

#include <libpq-fe.h>

#include <array>
#include <cstring>
#include <optional>

namespace LettrixServer {

using Param = PostgresStore::Param;

// Each enumerator's number is an index into `statements` and the tail of the prepared statement's
// name: CreateAccount is 0 and "lettrix_0", AcceptedWords is 29 and "lettrix_29". A new entry must
// go at the same position in both lists. One out of place still compiles and pairs a caller's
// parameters with another statement's text.
enum class PostgresStore::Sql : int {
    CreateAccount,
    CreateNumberedAccount,
    SetName,
    SetEmailAccount,
    SetPasswordHash,
    AddExperience,
    SaveAvatar,
    SetAvatarStatus,
    Picture,
    TouchAccount,
    AddFriendship,
    RemoveFriendship,
    AddOffer,
    RemoveOffer,
    AddLike,
    CountLike,
    ReserveTableIds,
    SaveCheckpoint,
    DeleteCheckpoint,
    SaveGame,
    FindGame,
    CountReport,
    AddWordSuggestion,
    GuardTable,
    SaveOwnedCheckpoint,
    GuardEnd,
    WordSuggestions,
    AcceptWord,
    RejectWord,
    AcceptedWords,
};

namespace {

// The order is that of PostgresStore::Sql, and the array's size must grow with it. No parameter
// types are declared anywhere, so PostgreSQL infers each one from where the parameter stands in
// the statement. The order of the values a caller passes therefore has to follow $1, $2 and so on
// exactly.
constexpr std::array<const char*, 30> statements = {
    // CreateAccount
    "INSERT INTO accounts (id, name, email, password_hash, token_hash, exp, likes, avatar_status, lang, created_at, "
    "last_seen_at) VALUES (nextval('accounts_id_seq'), $1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id",
    // CreateNumberedAccount: the name takes the number in the same statement.
    "INSERT INTO accounts (id, name, email, password_hash, token_hash, exp, likes, avatar_status, lang, created_at, "
    "last_seen_at) SELECT n.id, $1 || n.id, $2, $3, $4, $5, $6, $7, $8, $9, $10 "
    "FROM (SELECT nextval('accounts_id_seq')::integer AS id) AS n RETURNING id",
    // SetName
    "UPDATE accounts SET name = $1 WHERE id = $2",
    // SetEmailAccount
    "UPDATE accounts SET name = $1, email = $2, password_hash = $3 WHERE id = $4",
    // SetPasswordHash
    "UPDATE accounts SET password_hash = $1 WHERE id = $2",
    // AddExperience
    "UPDATE accounts SET exp = GREATEST(exp + $1, 0) WHERE id = $2",
    // SaveAvatar
    "INSERT INTO avatars (account_id, jpeg, version, updated_at) VALUES ($1, $2, $3, extract(epoch FROM "
    "now())::bigint) "
    "ON CONFLICT (account_id) DO UPDATE SET jpeg = excluded.jpeg, version = excluded.version, updated_at = "
    "excluded.updated_at",
    // SetAvatarStatus
    "UPDATE accounts SET avatar_status = $1 WHERE id = $2",
    // Picture
    "SELECT jpeg, version FROM avatars WHERE account_id = $1",
    // TouchAccount
    "UPDATE accounts SET last_seen_at = $1 WHERE id = $2",
    // AddFriendship
    "INSERT INTO friendships (a, b, since) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
    // RemoveFriendship
    "DELETE FROM friendships WHERE a = $1 AND b = $2",
    // AddOffer
    "INSERT INTO friend_offers (from_id, to_id, created_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
    // RemoveOffer
    "DELETE FROM friend_offers WHERE from_id = $1 AND to_id = $2",
    // AddLike
    "INSERT INTO likes (giver, receiver, day) VALUES ($1, $2, $3)",
    // CountLike
    "UPDATE accounts SET likes = likes + 1 WHERE id = $1",
    // ReserveTableIds: one row update, so takers at the same moment queue on the row.
    "UPDATE table_id_blocks SET next = next + $1 RETURNING next - $1",
    // SaveCheckpoint
    "INSERT INTO running_tables (id, game_type, player0, player1, state, updated_at) VALUES ($1, $2, $3, $4, $5, $6) "
    "ON CONFLICT (id) DO UPDATE SET state = excluded.state, updated_at = excluded.updated_at",
    // DeleteCheckpoint
    "DELETE FROM running_tables WHERE id = $1",
    // SaveGame
    "INSERT INTO games (id, game_type, player0, player1, score0, score1, result0, reason, start_word, turns, "
    "started_at, ended_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) ON CONFLICT (id) DO NOTHING",
    // FindGame
    "SELECT id, game_type, player0, player1, score0, score1, result0, reason, start_word, turns, started_at, "
    "ended_at FROM games WHERE id = $1",
    // CountReport
    "INSERT INTO promo_reports (day, platform, language, bundle, type, subject, count) VALUES ($1, $2, $3, $4, $5, "
    "$6, 1) ON CONFLICT (day, platform, language, bundle, type, subject) DO UPDATE SET count = promo_reports.count + 1",
    // AddWordSuggestion
    "INSERT INTO word_suggestions (word, account_id, created_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
    // GuardTable: fails (and with it the transaction) when another node owns the table.
    "SELECT CASE WHEN EXISTS (SELECT 1 FROM running_tables WHERE id = $1 AND owner_node IS DISTINCT FROM $2) "
    "THEN lettrix_refuse('the table belongs to another node') ELSE 0 END",
    // SaveOwnedCheckpoint
    "INSERT INTO running_tables (id, game_type, player0, player1, state, updated_at, owner_node) VALUES ($1, $2, $3, "
    "$4, $5, $6, $7) ON CONFLICT (id) DO UPDATE SET state = excluded.state, updated_at = excluded.updated_at",
    // GuardEnd: the same, and the game must not have ended already (on the node that took it over).
    "SELECT CASE WHEN EXISTS (SELECT 1 FROM running_tables WHERE id = $1 AND owner_node IS DISTINCT FROM $2) "
    "OR EXISTS (SELECT 1 FROM games WHERE id = $1) THEN lettrix_refuse('the game has ended on another node') "
    "ELSE 0 END",
    // WordSuggestions
    "SELECT word, count(*), min(created_at) FROM word_suggestions GROUP BY word ORDER BY count(*) DESC, word",
    // AcceptWord
    "INSERT INTO accepted_words (word, accepted_at) VALUES ($1, $2) ON CONFLICT DO NOTHING",
    // RejectWord
    "DELETE FROM word_suggestions WHERE word = $1",
    // AcceptedWords
    "SELECT word FROM accepted_words ORDER BY word",
};

// The database-wide lock of schema changes (its key spells "Ltrx").
constexpr const char* lockSchema = "SELECT pg_advisory_lock(1282699896)";
// The advisory lock belongs to the session, not to a transaction, so it outlasts the BEGIN and
// COMMIT of each schema step. It has to be released here with the same key, or by the session's
// end.
constexpr const char* unlockSchema = "SELECT pg_advisory_unlock(1282699896)";

// Results are read now and then while a long pipeline is sent, so that neither side's buffers
// fill while the other waits for them.
constexpr std::size_t mostInFlight = 256;

std::string StatementName(PostgresStore::Sql sql) {
    return "lettrix_" + std::to_string(static_cast<int>(sql));
}

// The flags are isNull, then isBinary. Text goes to libpq as a C string, so a value with a zero
// byte inside would be cut there.
Param Text(const std::string& value) {
    return {value, false, false};
}
// Integers travel as decimal text and the server converts them to the column's type; one that does
// not fit the column makes the statement fail.
Param Number(int64_t value) {
    return {std::to_string(value), false, false};
}
// An absent value becomes SQL NULL, which is distinct from an empty string. Any number of accounts
// without an email can coexist, because the UNIQUE constraint on email does not compare NULLs as
// equal.
Param Optional(const std::optional<std::string>& value) {
    return value ? Text(*value) : Param{{}, true, false};
}
// Binary parameters are sent by length, so zero bytes in a picture or a table state survive.
Param Bytes(const uint8_t* data, std::size_t size) {
    return {std::string(reinterpret_cast<const char*>(data), size), false, true};
}

// Both letter cases are accepted; any other character counts as 0 instead of failing.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// bytea in text form: "\x" and two hex digits per byte.
std::vector<uint8_t> FromByteaText(const char* text) {
    std::vector<uint8_t> bytes;
    // A missing value or one without the prefix gives an empty vector, so callers that need a
    // fixed size must check it.
    if (text == nullptr || std::strncmp(text, "\\x", 2) != 0) return bytes;
    const std::size_t length = std::strlen(text);
    // The two prefix characters are skipped, and a lone last digit is ignored. For "\x4c74" the
    // length is 6: k = 2 gives 4 * 16 + 12 = 76, k = 4 gives 7 * 16 + 4 = 116, and k = 6 ends the
    // loop.
    for (std::size_t k = 2; k + 1 < length; k += 2) {
        bytes.push_back(static_cast<uint8_t>(HexDigit(text[k]) * 16 + HexDigit(text[k + 1])));
    }
    return bytes;
}

// The new account's values as both account statements take them, $1 to $10.
std::vector<Param> AccountParams(const AccountRecord& account) {
    // The order must match the column lists of CreateAccount and CreateNumberedAccount together.
    // The id is left out because both statements draw it from the sequence.
    return {Text(account.name),
            Optional(account.email),
            Optional(account.passwordHash),
            Bytes(account.tokenHash.data(), account.tokenHash.size()),
            Number(account.exp),
            Number(account.likes),
            Number(account.avatarStatus),
            Text(account.lang),
            Number(account.createdAt),
            Number(account.lastSeenAt)};
}

// A statement without rows ends in COMMAND_OK and one that can return rows in TUPLES_OK, even when
// it returns none. libpq reports a null result as a fatal error, so null counts as failure here
// without a separate test.
bool IsSuccess(const pg_result* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// The three parallel arrays libpq expects. The value pointers point into the Param strings, so the
// params must stay alive and unchanged until the libpq call returns. After that both may go, since
// libpq has copied the values into its send buffer.
struct ParamArrays {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    explicit ParamArrays(const std::vector<Param>& params) {
        for (const Param& param : params) {
            // A null pointer is how libpq is told of SQL NULL; an empty string keeps a valid
            // pointer and stays an empty string.
            values.push_back(param.isNull ? nullptr : param.value.data());
            // libpq uses the length for binary values only and ignores it for text and null ones.
            lengths.push_back(static_cast<int>(param.value.size()));
            formats.push_back(param.isBinary ? 1 : 0);
        }
    }
};

}  // namespace

// A query's result, freed when it goes out of scope.
class PostgresStore::Result {
public:
    // Takes ownership: the caller must not clear the pointer itself afterwards.
    explicit Result(pg_result* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    // The source is left with null, and PQclear accepts null, so the result is freed once.
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    // After the swap the old result sits in the source object and is freed when that one is
    // destroyed.
    Result& operator=(Result&& other) noexcept {
        std::swap(result_, other.result_);
        return *this;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int Rows() const { return PQntuples(result_); }
    bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
    // libpq returns an empty string for SQL NULL, so a nullable column has to be read through
    // OptionalText to tell the two apart. The row must exist; callers check Rows() or use a
    // statement that returns a row.
    std::string Text(int row, int column) const { return PQgetvalue(result_, row, column); }
    // Meant for integer columns that are not null: std::stoll throws on the empty string a NULL
    // would give, and that exception is not a StoreError.
    int64_t Int(int row, int column) const { return std::stoll(PQgetvalue(result_, row, column)); }
    std::optional<std::string> OptionalText(int row, int column) const {
        if (IsNull(row, column)) return std::nullopt;
        return Text(row, column);
    }
    // Results are requested in text format, so bytea arrives as hex text even though it was sent
    // in binary.
    std::vector<uint8_t> Bytes(int row, int column) const { return FromByteaText(PQgetvalue(result_, row, column)); }

private:
    pg_result* result_;
};

// Connects and waits for the outcome. libpq returns null only when it cannot allocate the
// connection, and a failed connection is still an object that has to be finished.
PostgresStore::PostgresStore(const std::string& uri) : db_(PQconnectdb(uri.c_str())) {
    if (PQstatus(db_) != CONNECTION_OK) {
        // The message is copied before PQfinish, because its text belongs to the connection.
        const std::string message = db_ ? PQerrorMessage(db_) : "out of memory";
        // The destructor does not run when a constructor throws, so the connection is released
        // here.
        PQfinish(db_);
        db_ = nullptr;
        throw StoreError("cannot connect to PostgreSQL: " + message);
    }
    // A setting of the session, so Reconnect has to repeat it.
    Execute("SET client_min_messages = warning");
}

PostgresStore::~PostgresStore() {
    PQfinish(db_);
}

// Sums over days, platforms, languages and bundles: counts of 3 and 2 for the same type and
// subject on two days give one total of 5. It goes through Run, so it cannot be called between
// Begin and Commit.
std::vector<ReportTotal> PostgresStore::ReportTotals() {
    const Result rows = Run(
        "SELECT type, subject, SUM(count)::bigint FROM promo_reports GROUP BY type, subject ORDER BY type, subject");
    std::vector<ReportTotal> totals;
    for (int row = 0; row < rows.Rows(); ++row)
        totals.push_back({rows.Text(row, 0), rows.Text(row, 1), std::stoll(rows.Text(row, 2))});
    return totals;
}

// Does not return. The text is that of the connection's latest libpq call, so Fail must come right
// after the call that failed, before another one replaces the message.
void PostgresStore::Fail(const std::string& what) {
    throw StoreError("postgresql: " + what + ": " + PQerrorMessage(db_));
}

// Runs one unprepared command and waits for its result. It suits queries that are needed before
// the schema exists or that run rarely. libpq refuses this call in pipeline mode, so it is for use
// outside Begin and Commit.
PostgresStore::Result PostgresStore::Run(const char* sql, const std::vector<Param>& params) {
    const ParamArrays arrays(params);
    pg_result* raw = PQexecParams(db_, sql, static_cast<int>(params.size()), nullptr, arrays.values.data(),
                                  arrays.lengths.data(), arrays.formats.data(), 0);
    if (!IsSuccess(raw)) {
        PQclear(raw);
        throw StoreError(std::string("postgresql: ") + PQerrorMessage(db_));
    }
    return Result(raw);
}

// PQexec accepts several commands separated by semicolons, which the schema steps depend on; Run
// takes only one. Execution stops at the first command that fails, and the result returned is then
// that failure. Like Run, it does not work in pipeline mode.
void PostgresStore::Execute(const char* sql) {
    pg_result* result = PQexec(db_, sql);
    const bool isSuccess = IsSuccess(result);
    PQclear(result);
    if (!isSuccess) throw StoreError(std::string("postgresql: ") + PQerrorMessage(db_));
}

// Makes the statements known to the current session. PostgreSQL checks them against the tables as
// it prepares them, so Migrate has to have run first. The calls wait for their results, so this
// must happen before pipeline mode is entered.
void PostgresStore::Prepare() {
    if (isPrepared_) return;
    for (std::size_t k = 0; k < statements.size(); ++k) {
        const std::string name = StatementName(static_cast<Sql>(k));
        pg_result* result = PQprepare(db_, name.c_str(), statements[k], 0, nullptr);
        const bool isSuccess = IsSuccess(result);
        PQclear(result);
        if (!isSuccess) Fail("cannot prepare statement " + name);
    }
    isPrepared_ = true;
}

// PQreset closes the session and opens another with the same settings. Prepared statements and any
// open transaction end with the old session, hence the cleared flag. A failed attempt does not
// throw here: the connection stays bad, and the next use of it reports the error.
void PostgresStore::Reconnect() {
    PQreset(db_);
    isPrepared_ = false;
    if (PQstatus(db_) == CONNECTION_OK) Execute("SET client_min_messages = warning");
}

// Has two modes. Outside a transaction the statement runs at once, commits on its own, and errors
// and onResult come before the return. Between Begin and Commit it is only queued: onResult runs
// and errors appear in a later read, in Query, in Commit or when the queue is long. Whatever
// onResult refers to must live until then.
void PostgresStore::Send(Sql sql, const std::vector<Param>& params, OnResult onResult) {
    const std::string name = StatementName(sql);
    const ParamArrays arrays(params);
    if (!isInPipeline_) {
        Prepare();
        pg_result* raw = PQexecPrepared(db_, name.c_str(), static_cast<int>(params.size()), arrays.values.data(),
                                        arrays.lengths.data(), arrays.formats.data(), 0);
        if (!IsSuccess(raw)) {
            PQclear(raw);
            Fail(name);
        }
        Result result(raw);
        if (onResult) onResult(result);
        return;
    }
    // Success means only that the statement was queued, not that it ran.
    if (PQsendQueryPrepared(db_, name.c_str(), static_cast<int>(params.size()), arrays.values.data(),
                            arrays.lengths.data(), arrays.formats.data(), 0) != 1) {
        Fail("cannot send " + name);
    }
    // Results arrive in the order of sending, so the position in this queue is what ties a result
    // to its callback. Each statement sent must add exactly one entry.
    pending_.push_back({std::move(onResult)});
    // The entry of BEGIN counts too, so the first such read comes after 255 statements; it empties
    // the queue, and the next comes after another 256. An error of an earlier statement can
    // therefore be thrown from an unrelated Send.
    if (pending_.size() >= mostInFlight) ReadPending();
}

// Returns the result itself, by moving it out of the callback. In a transaction this reads every
// result still outstanding, which costs a round trip, so writes that need no answer use Send.
PostgresStore::Result PostgresStore::Query(Sql sql, const std::vector<Param>& params) {
    std::optional<Result> kept;
    Send(sql, params, [&kept](Result& result) { kept.emplace(std::move(result)); });
    if (isInPipeline_) ReadPending();
    // `kept` is filled whenever this point is reached: a failure of this statement or of an
    // earlier one in the transaction has already thrown.
    return std::move(*kept);
}

void PostgresStore::ReadPending() {
    // The server may hold results back until a sync point. The flush request makes it send them
    // without ending the pipeline, so the transaction stays open; PQflush then pushes out what is
    // still buffered on this side. Without both, DrainPending could wait for ever.
    if (PQsendFlushRequest(db_) != 1 || PQflush(db_) != 0) Fail("cannot flush the pipeline");
    DrainPending();
}

// Reads one result for each queued statement and hands it to its callback. The queue is emptied
// before an error is thrown, so results and entries stay in step for what is sent afterwards.
void PostgresStore::DrainPending() {
    while (!pending_.empty()) {
        Pending entry = std::move(pending_.front());
        pending_.pop_front();
        pg_result* raw = PQgetResult(db_);
        // A null where a result is due means the two sides no longer match, so the remaining
        // entries are dropped rather than paired with the wrong results.
        if (raw == nullptr) {
            pending_.clear();
            Fail("a result of the pipeline is missing");
        }
        // Each statement's results end with a null.
        while (pg_result* more = PQgetResult(db_)) PQclear(more);
        // Owns the result from here on, so it is freed even when a callback throws. A callback may
        // move it away, as Query does, so `raw` is not touched after the callback.
        Result result(raw);
        if (IsSuccess(raw)) {
            // After the first failure no callback runs any more, because the transaction will not
            // be committed.
            if (failure_.empty() && entry.onResult) entry.onResult(result);
        } else if (failure_.empty()) {
            // Only the first failure is kept. The statements after it are skipped by the server
            // and report PIPELINE_ABORTED, which would hide the real cause.
            failure_ = PQresultStatus(raw) == PGRES_PIPELINE_ABORTED ? "the transaction was aborted"
                                                                     : PQresultErrorMessage(raw);
        }
    }
    // failure_ is not cleared here, so each later read in the same transaction throws the same
    // error again, and Commit reports the original cause even if a caller swallowed it.
    if (!failure_.empty()) throw StoreError("postgresql: " + failure_);
}

// Returns true once the sync point's own result has been read, which is what allows pipeline mode
// to be left. Three nulls in all, or a lost connection, end the wait with false.
bool PostgresStore::ReadSync() {
    // Whatever is left before the sync point is read and dropped.
    for (int nulls = 0; nulls < 3;) {
        pg_result* raw = PQgetResult(db_);
        if (raw == nullptr) {
            // A lost connection would give nothing but nulls.
            if (PQstatus(db_) == CONNECTION_BAD) return false;
            ++nulls;
            continue;
        }
        const bool isSync = PQresultStatus(raw) == PGRES_PIPELINE_SYNC;
        PQclear(raw);
        if (isSync) return true;
    }
    return false;
}

void PostgresStore::LeavePipeline() {
    // The state is reset before leaving the mode, so that a Reconnect below starts from an
    // ordinary connection with nothing queued.
    isInPipeline_ = false;
    pending_.clear();
    failure_.clear();
    // A connection that cannot leave pipeline mode has results nobody can place: start afresh.
    if (PQexitPipelineMode(db_) != 1) Reconnect();
}

int PostgresStore::Migrate() {
    // Nodes started at the same moment on one database take turns: the first creates or upgrades
    // the schema while the others wait here, then find it done.
    Execute(lockSchema);
    // The lock is released on both ways out. On failure it is done with a plain PQexec whose
    // result is ignored, so that a second error cannot replace the one being rethrown. On a lost
    // connection the server releases the lock with the session.
    try {
        const int version = MigrateLocked();
        Execute(unlockSchema);
        return version;
    } catch (const StoreError&) {
        if (PQstatus(db_) == CONNECTION_OK) {
            pg_result* unlocked = PQexec(db_, unlockSchema);
            PQclear(unlocked);
        }
        throw;
    }
}

// Runs with the schema lock held, so the version read here cannot be changed by another node that
// is migrating too. The meta table is created outside the numbered steps because it holds their
// number.
int PostgresStore::MigrateLocked() {
    Execute("CREATE TABLE IF NOT EXISTS meta (key text PRIMARY KEY, value text NOT NULL)");
    const auto steps = PostgresMigrations();
    int version = 0;
    {
        Result row = Run("SELECT value FROM meta WHERE key = 'schema_version'");
        // No row means an empty database, which stays at version 0 and gets every step.
        if (row.Rows() == 1) version = static_cast<int>(row.Int(0, 0));
    }
    // The version is also the index of the next step. From version 4, steps[4] runs and 5 is
    // stored, then steps[5] runs and 6 is stored, and with six steps the loop ends.
    while (version < static_cast<int>(steps.size())) {
        // A step and its version number commit together. Were they separate, a stop between them
        // would leave a changed schema under the old number, and the next start would run the step
        // again and fail on existing tables.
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
    // A database at version 7 skips the loop when there are six steps and is refused here, before
    // statements written for another schema touch it.
    if (version > static_cast<int>(steps.size())) {
        throw StoreError("the store's schema (version " + std::to_string(version) + ") is newer than this server");
    }
    isPrepared_ = false;  // the statements are prepared against the schema as it now stands
    return version;
}

// Reads the starting state with queries that each run on their own, so it must be called outside
// Begin and Commit. With an owner node set it also writes: it claims tables for this node.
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
            // Copied only when the sizes agree, so the copy cannot run past the fixed array.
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
        // The first day is included: with sinceDay 100, likes of day 100 are loaded and those of
        // day 99 are not.
        Result rows = Run("SELECT giver, receiver, day FROM likes WHERE day >= $1", {Number(sinceDay)});
        for (int k = 0; k < rows.Rows(); ++k) {
            snapshot.likes.push_back(
                {static_cast<int32_t>(rows.Int(k, 0)), static_cast<int32_t>(rows.Int(k, 1)), rows.Int(k, 2)});
        }
    }
    {
        // Several nodes: the tables of no live node become this node's (its own from an earlier run too).
        Result rows = ownerNode_ == 0
                          ? Run("SELECT id, game_type, player0, player1, state FROM running_tables ORDER BY id")
                          : Run("UPDATE running_tables SET owner_node = $1 WHERE owner_node IS NULL OR owner_node = $1 "
                                "OR owner_node NOT IN (SELECT id FROM nodes WHERE lease_until > now()) "
                                "RETURNING id, game_type, player0, player1, state",
                                {Number(ownerNode_)});
        // When nodes 3 and 5 are live and this is node 5, tables owned by 5, by the expired node 2
        // or by nobody are claimed and loaded, while those of 3 stay. The IS NULL test is needed
        // because NOT IN is not true for a null owner. Rows come in id order only without an owner
        // node; UPDATE ... RETURNING promises none.
        for (int k = 0; k < rows.Rows(); ++k) {
            snapshot.tables.push_back({static_cast<int32_t>(rows.Int(k, 0)), static_cast<int32_t>(rows.Int(k, 1)),
                                       static_cast<int32_t>(rows.Int(k, 2)), static_cast<int32_t>(rows.Int(k, 3)),
                                       rows.Bytes(k, 4)});
        }
    }
    return snapshot;
}

// For BEGIN and COMMIT, which are not among the prepared statements. The empty entry has no
// callback but is still needed, since the command produces a result that DrainPending must match.
void PostgresStore::SendControl(const char* command) {
    if (PQsendQueryParams(db_, command, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
        Fail(std::string("cannot send ") + command);
    pending_.push_back({});
}

void PostgresStore::Begin() {
    // A lost connection is replaced here, where no transaction is open yet and nothing can be lost
    // with it.
    if (PQstatus(db_) == CONNECTION_BAD) Reconnect();
    // Has to come before pipeline mode, in which the waiting PQprepare is refused.
    Prepare();
    if (PQenterPipelineMode(db_) != 1) Fail("cannot enter pipeline mode");
    isInPipeline_ = true;
    failure_.clear();
    // An explicit transaction: the pipeline's sync point alone neither commits nor rolls back.
    SendControl("BEGIN");
}

// Ends the pipeline at a sync point; returns the first failure in it, if any.
std::optional<StoreError> PostgresStore::EndPipeline() {
    std::optional<StoreError> failure;
    // Marks the end of the transaction's statements and sends what is still buffered. After a
    // failure the server skips everything up to this mark, and from it on it accepts commands
    // again.
    if (PQpipelineSync(db_) != 1) {
        failure = StoreError(std::string("postgresql: cannot end the pipeline: ") + PQerrorMessage(db_));
    } else {
        // The error is kept, not passed on, because the sync point must still be read and pipeline
        // mode left before anyone can use the connection.
        try {
            DrainPending();
        } catch (const StoreError& error) {
            failure = error;
        }
        // Always reads up to the sync point, but reports a missing one only when no earlier
        // failure explains it.
        if (!ReadSync() && !failure) failure = StoreError("postgresql: the pipeline's end was not confirmed");
    }
    LeavePipeline();
    return failure;
}

void PostgresStore::Commit() {
    // Outside a transaction there is nothing to do, as each statement has committed by itself.
    if (!isInPipeline_) return;
    SendControl("COMMIT");
    // Returning normally is the only sign that the transaction was committed. EndPipeline has
    // already left pipeline mode, so the ROLLBACK can go through Execute.
    if (std::optional<StoreError> failure = EndPipeline()) {
        // A failed statement left the transaction aborted and its COMMIT unrun.
        if (PQstatus(db_) == CONNECTION_OK && PQtransactionStatus(db_) != PQTRANS_IDLE) Execute("ROLLBACK");
        throw *failure;
    }
}

// Can be called after a failed Commit too: the session is then idle, and nothing is sent.
void PostgresStore::Rollback() {
    if (isInPipeline_) EndPipeline();  // what was sent is read and dropped; the transaction stays open
    if (PQstatus(db_) == CONNECTION_BAD) {
        // A transaction on a lost connection is rolled back by the server, so a new session is
        // enough.
        Reconnect();
        return;
    }
    if (PQtransactionStatus(db_) != PQTRANS_IDLE) Execute("ROLLBACK");
}

// Waits for the new number. Sequence numbers are not given back on rollback, so ids can have gaps.
// An email already in use breaks the UNIQUE constraint and throws.
int32_t PostgresStore::CreateAccount(const AccountRecord& account) {
    Result id = Query(Sql::CreateAccount, AccountParams(account));
    return static_cast<int32_t>(id.Int(0, 0));
}

// The name passed in is a prefix: "Player" with number 42 is stored as "Player42". Inside a
// transaction `*id` is written only when results are read, so the pointer must stay valid until
// Commit, and the number counts only once Commit has returned.
void PostgresStore::CreateNumberedAccount(const AccountRecord& account, int32_t* id) {
    // Sent ahead: the number comes back with the transaction's other results.
    Send(Sql::CreateNumberedAccount, AccountParams(account),
         [id](Result& row) { *id = static_cast<int32_t>(row.Int(0, 0)); });
}

// An id without an account matches no row, which is no error in SQL, so the call then changes
// nothing and reports nothing. The same goes for the other updates by id.
void PostgresStore::SetName(int32_t id, const std::string& name) {
    Send(Sql::SetName, {Text(name), Number(id)});
}

// Name, email and hash change in one statement, so either all three are stored or none. An email
// held by another account fails the statement and with it the transaction.
void PostgresStore::SetEmailAccount(int32_t id, const std::string& name, const std::string& email,
                                    const std::string& passwordHash) {
    Send(Sql::SetEmailAccount, {Text(name), Text(email), Text(passwordHash), Number(id)});
}

void PostgresStore::SetPasswordHash(int32_t id, const std::string& passwordHash) {
    Send(Sql::SetPasswordHash, {Text(passwordHash), Number(id)});
}

// The database adds the delta to the stored value, so no read is needed first and simultaneous
// changes all count. The sum stops at 0: 5 with a delta of -8 gives 0, not -3, which the column's
// check would refuse.
void PostgresStore::AddExperience(int32_t id, int32_t delta) {
    Send(Sql::AddExperience, {Number(delta), Number(id)});
}

// The picture and its status are two statements, so they change together only inside a
// transaction. The status must be one the column's check allows: 0, 2 or 3.
void PostgresStore::SetAvatar(int32_t id, const std::vector<uint8_t>& jpeg, int64_t version, int32_t status) {
    Send(Sql::SaveAvatar, {Number(id), Bytes(jpeg.data(), jpeg.size()), Number(version)});
    Send(Sql::SetAvatarStatus, {Number(status), Number(id)});
}

std::optional<PictureRecord> PostgresStore::Picture(int32_t id) {
    Result row = Query(Sql::Picture, {Number(id)});
    if (row.Rows() != 1) return std::nullopt;
    return PictureRecord{id, row.Bytes(0, 0), row.Int(0, 1)};
}

void PostgresStore::TouchAccount(int32_t id, int64_t now) {
    Send(Sql::TouchAccount, {Number(now), Number(id)});
}

// A friendship is one row with the smaller id first, so (9, 4) and (4, 9) both become (4, 9).
// Adding it again keeps the first date. The same id twice breaks the check a < b, which ON
// CONFLICT does not cover, and fails.
void PostgresStore::AddFriendship(int32_t a, int32_t b, int64_t now) {
    Send(Sql::AddFriendship, {Number(std::min(a, b)), Number(std::max(a, b)), Number(now)});
}

void PostgresStore::RemoveFriendship(int32_t a, int32_t b) {
    // The ids are ordered as in AddFriendship; in the other order the row would not be found.
    Send(Sql::RemoveFriendship, {Number(std::min(a, b)), Number(std::max(a, b))});
}

// Offers have a direction, so the ids are not sorted: 4 to 9 and 9 to 4 are two rows. Repeating an
// offer keeps the first one.
void PostgresStore::AddOffer(int32_t from, int32_t to, int64_t now) {
    Send(Sql::AddOffer, {Number(from), Number(to), Number(now)});
}

void PostgresStore::RemoveOffer(int32_t from, int32_t to) {
    Send(Sql::RemoveOffer, {Number(from), Number(to)});
}

// The insert has no ON CONFLICT on purpose of the count: a second like by the same giver for the
// same receiver on the same day fails on the primary key, so the counter below is not raised.
// Inside a transaction that failure also undoes everything else in it.
void PostgresStore::AddLike(int32_t giver, int32_t receiver, int64_t day) {
    Send(Sql::AddLike, {Number(giver), Number(receiver), Number(day)});
    Send(Sql::CountLike, {Number(receiver)});
}

// Returns the first number of a block of `count`. With the counter at 101 and a count of 50, the
// row moves to 151 and 151 - 50 = 101 is returned, so the block is 101 to 150. In a transaction
// the numbers are the caller's only after Commit, since a rollback moves the counter back.
int32_t PostgresStore::ReserveTableIds(int32_t count) {
    // Zero would hand out a number without reserving it, and a negative count would move the
    // counter back over numbers already taken.
    if (count < 1) throw StoreError("a table number block needs at least one number");
    // One row update: a second taker waits on the row until the first one's transaction ends.
    Result row = Query(Sql::ReserveTableIds, {Number(count)});
    if (row.Rows() != 1) throw StoreError("postgresql: the table number counter is missing");
    return static_cast<int32_t>(row.Int(0, 0));
}

void PostgresStore::SaveCheckpoint(const TableCheckpoint& table, int64_t now) {
    if (ownerNode_ != 0) {
        // Sent before the write, so that a refusal aborts the transaction ahead of it. For node 3,
        // a row owned by 5 or by nobody is refused, while a missing row passes and is then
        // inserted with owner 3. On later saves only the state and the time change.
        Send(Sql::GuardTable, {Number(table.id), Number(ownerNode_)});
        Send(Sql::SaveOwnedCheckpoint,
             {Number(table.id), Number(table.gameType), Number(table.player0), Number(table.player1),
              Bytes(table.state.data(), table.state.size()), Number(now), Number(ownerNode_)});
        return;
    }
    Send(Sql::SaveCheckpoint, {Number(table.id), Number(table.gameType), Number(table.player0), Number(table.player1),
                               Bytes(table.state.data(), table.state.size()), Number(now)});
}

void PostgresStore::DeleteCheckpoint(int32_t tableId) {
    // The game's end is in the same transaction: a table another node has claimed ends there, not here.
    if (ownerNode_ != 0) Send(Sql::GuardTable, {Number(tableId), Number(ownerNode_)});
    // Deleting a table that has no checkpoint is not an error.
    Send(Sql::DeleteCheckpoint, {Number(tableId)});
}

// With an owner node, GuardEnd must come before the insert, because the new row in games would
// itself trigger the refusal. Without one, saving the same game again is ignored and the first
// record stays.
void PostgresStore::SaveGame(const GameRecord& game) {
    // Several nodes: the result and the experience of the end's transaction are written once, by the owner.
    if (ownerNode_ != 0) Send(Sql::GuardEnd, {Number(game.id), Number(ownerNode_)});
    Send(Sql::SaveGame, {Number(game.id), Number(game.gameType), Number(game.player0), Number(game.player1),
                         Number(game.score0), Number(game.score1), Number(game.result0), Text(game.reason),
                         Text(game.startWord), Text(game.turns), Number(game.startedAt), Number(game.endedAt)});
}

std::optional<GameRecord> PostgresStore::FindGame(int32_t tableId) {
    Result row = Query(Sql::FindGame, {Number(tableId)});
    // No row means the game has not been saved, which is an answer and not an error. The column
    // numbers below follow the SELECT list of FindGame.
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

// The first report of a key inserts a count of 1 and each further one adds 1 in the database, so
// simultaneous reports are not lost.
void PostgresStore::CountReport(const ReportKey& key) {
    Send(Sql::CountReport, {Number(key.day), Text(key.platform), Text(key.language), Text(key.bundle), Text(key.type),
                            Text(key.subject)});
}

// One row per word and account: repeating a suggestion changes nothing, so a word's row count is
// the number of accounts that suggested it.
void PostgresStore::AddWordSuggestion(const std::string& word, int32_t accountId, int64_t now) {
    Send(Sql::AddWordSuggestion, {Text(word), Number(accountId), Number(now)});
}

std::vector<WordSuggestionRecord> PostgresStore::WordSuggestions() {
    Result rows = Query(Sql::WordSuggestions, {});
    std::vector<WordSuggestionRecord> suggestions;
    // The columns are the word, the number of accounts behind it and the time of the earliest
    // suggestion, with the most suggested words first and ties in word order.
    for (int row = 0; row < rows.Rows(); ++row)
        suggestions.push_back({rows.Text(row, 0), static_cast<int32_t>(rows.Int(row, 1)), rows.Int(row, 2)});
    return suggestions;
}

// Accepting also removes the word's open suggestions; both happen together only inside a
// transaction. A word accepted before keeps its first date.
void PostgresStore::AcceptWord(const std::string& word, int64_t now) {
    Send(Sql::AcceptWord, {Text(word), Number(now)});
    RejectWord(word);
}

// Removes the suggestions of all accounts for the word. The rejection itself is not recorded, so
// the word can be suggested again.
void PostgresStore::RejectWord(const std::string& word) {
    Send(Sql::RejectWord, {Text(word)});
}

std::vector<std::string> PostgresStore::AcceptedWords() {
    // Inside a transaction this also sees words accepted earlier in it, since Query reads the
    // results in order.
    Result rows = Query(Sql::AcceptedWords, {});
    std::vector<std::string> words;
    for (int row = 0; row < rows.Rows(); ++row) words.push_back(rows.Text(row, 0));
    return words;
}

}  // namespace LettrixServer
