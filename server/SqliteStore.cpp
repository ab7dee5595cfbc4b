// SQLite store: one writer connection on the store thread. Statements are prepared once, keyed
// by their literal text, and every value is bound, never spliced into SQL.
#include "server/SqliteStore.h"

#include "server/SqliteMigrations.h"

#include <sqlite3.h>

#include <cstring>

namespace LettrixServer {

// A prepared statement borrowed from the cache: reset and cleared when it goes out of scope.
class SqliteStore::Statement {
public:
    // Borrows both pointers: the cache keeps ownership of the statement, and db_ is needed only to
    // fetch error texts.
    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    // The reset ends the statement's read or write, so it holds no lock after use. Reset alone
    // keeps the bound values, so they are cleared too, or the next borrower of the same SQL could
    // run with old ones. This also happens when Step or a Bind throws.
    ~Statement() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    // A copy's destructor would reset the shared statement while the other object is still
    // stepping through it. Prepare can still return one by value, because the object is built
    // directly in the caller.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameter indexes start at 1. Returning the object allows chains on a temporary, which lives
    // until the end of the full expression and so is reset only after Run.
    Statement& Bind(int index, int64_t value) {
        Check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may change or go
    // away before Step.
    Statement& Bind(int index, const std::string& value) {
        Check(sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // An absent value becomes NULL, not an empty string. This matters for accounts.email: UNIQUE
    // accepts many NULLs, but only one row with any given text.
    Statement& Bind(int index, const std::optional<std::string>& value) {
        if (!value) {
            Check(sqlite3_bind_null(statement_, index));
            return *this;
        }
        return Bind(index, *value);
    }
    // Needs a non-null pointer: SQLite binds NULL for a null one whatever the size, and the NOT
    // NULL blob columns refuse that.
    Statement& BindBlob(int index, const uint8_t* data, std::size_t size) {
        Check(sqlite3_bind_blob(statement_, index, data, static_cast<int>(size), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is available.
    bool Step() {
        // A result other than a row or the end, such as a broken constraint or a lock not released
        // in time, becomes a StoreError. The message is read at once, before another call on the
        // connection can replace it.
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) return true;
        if (result == SQLITE_DONE) return false;
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    // For statements whose rows nobody needs. It steps to the end, since a write counts as
    // finished only at SQLITE_DONE.
    void Run() {
        while (Step()) {}
    }
    // Column indexes start at 0, unlike those of Bind, and are valid only after Step returned
    // true. NULL reads as 0.
    int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) const {
        // The text call must come before the byte count, because it may convert the value and the
        // count must describe the converted form. NULL yields an empty string; use OptionalText
        // where the difference matters.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string();
    }
    std::optional<std::string> OptionalText(int column) const {
        if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
        return Text(column);
    }
    // SQLite returns a null pointer for NULL and for a zero-length blob alike, so both give an
    // empty vector.
    std::vector<uint8_t> Blob(int column) const {
        const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
        const int size = sqlite3_column_bytes(statement_, column);
        return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
    }

private:
    void Check(int result) {
        if (result != SQLITE_OK) throw StoreError(std::string("sqlite bind: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* statement_;
};

// Opens the file, creating it if absent, and sets up the connection. It builds no tables: Migrate
// must run before the methods that use them.
SqliteStore::SqliteStore(const std::string& path, bool fullSync) {
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must never use this
    // store at the same time.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed.
        // The text is copied first because closing frees it, and the close happens here because
        // the destructor does not run when a constructor throws.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + path + ": " + message);
    }
    Execute("PRAGMA journal_mode=WAL");
    // SQLite needs this for each connection and ignores it inside a transaction, so it is set
    // before any Begin. Without it ON DELETE CASCADE does nothing and rows could name accounts
    // that don't exist.
    Execute("PRAGMA foreign_keys=ON");
    // NORMAL keeps every committed transaction through a process crash; FULL also through power loss.
    Execute(fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
    Execute("PRAGMA busy_timeout=5000");
    // Under load every running table's checkpoint rewrites a page per move: a page cache that holds
    // the hot pages saves reading them back, and a longer WAL between checkpoints writes each hot
    // page back to the database file once rather than once per thousand frames.
    Execute("PRAGMA cache_size=-65536");
    // The unit is WAL pages: with pages of 4096 bytes, 10000 of them are about 40 MB. The negative
    // cache size above counts KiB instead, so -65536 means 64 MiB.
    Execute("PRAGMA wal_autocheckpoint=10000");
}

// Statements go first, because sqlite3_close refuses to close a connection that still has
// unfinalized ones.
SqliteStore::~SqliteStore() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

// Runs a whole script, past the statement cache. It stops at the first failing statement and
// leaves the earlier ones in effect unless a transaction surrounds them. SQLite allocates the
// error text, so it is copied and freed before the throw.
void SqliteStore::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("sqlite: " + message);
    }
}

// The same SQL text yields the same sqlite3_stmt, so it must not be borrowed twice at once: the
// second user would disturb the first one's rows and bindings. Callers end the scope of one
// Statement before they ask for that text again.
SqliteStore::Statement SqliteStore::Prepare(const char* sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        sqlite3_stmt* statement = nullptr;
        // Only the first statement in the text is compiled, so each text must hold just one. A
        // failure leaves the cache unchanged, and a later call tries again.
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
        }
        found = statements_.emplace(sql, statement).first;
    }
    return Statement(db_, found->second);
}

// The borrowed statement is reset on return, so no read is left open when Migrate starts its
// transaction.
int SqliteStore::SchemaVersion() {
    // PRAGMA user_version is the schema version: 0 for a new file.
    Statement version = Prepare("PRAGMA user_version");
    return version.Step() ? static_cast<int>(version.Int(0)) : 0;
}

// Brings the file to the newest version and returns it. A new file starts at 0, runs steps[0],
// commits as 1, runs steps[1] and commits as 2. A file already at 2 skips the loop.
int SqliteStore::Migrate() {
    const auto steps = SqliteMigrations();
    int version = SchemaVersion();
    while (version < static_cast<int>(steps.size())) {
        // IMMEDIATE takes the write lock at once, so a competing writer is met here and not
        // halfway through a script.
        Execute("BEGIN IMMEDIATE");
        try {
            Execute(steps[static_cast<std::size_t>(version)]);
            ++version;
            const std::string setVersion = "PRAGMA user_version=" + std::to_string(version);
            Execute(setVersion.c_str());
            Execute("COMMIT");
        } catch (const StoreError&) {
            Execute("ROLLBACK");
            throw;
        }
    }
    // Such a file is refused untouched, since the loop above did not run and this code does not
    // know its tables.
    if (version > static_cast<int>(steps.size())) {
        throw StoreError("the store's schema (version " + std::to_string(version) + ") is newer than this server");
    }
    return version;
}

// Reads the state into memory. Each block ends the life of its Statement, so one query is reset
// before the next begins.
StoreSnapshot SqliteStore::Load(int64_t sinceDay) {
    StoreSnapshot snapshot;
    {
        Statement rows = Prepare(
            "SELECT id, name, email, password_hash, token_hash, exp, likes, avatar_status, lang, created_at, "
            "last_seen_at FROM accounts ORDER BY id");
        while (rows.Step()) {
            AccountRecord account;
            account.id = static_cast<int32_t>(rows.Int(0));
            account.name = rows.Text(1);
            account.email = rows.OptionalText(2);
            account.passwordHash = rows.OptionalText(3);
            const std::vector<uint8_t> hash = rows.Blob(4);
            // The check keeps memcpy within the fixed-size array. On a mismatch tokenHash keeps
            // its initial value.
            if (hash.size() == account.tokenHash.size())
                std::memcpy(account.tokenHash.data(), hash.data(), hash.size());
            account.exp = static_cast<int32_t>(rows.Int(5));
            account.likes = static_cast<int32_t>(rows.Int(6));
            account.avatarStatus = static_cast<int32_t>(rows.Int(7));
            account.lang = rows.Text(8);
            account.createdAt = rows.Int(9);
            account.lastSeenAt = rows.Int(10);
            snapshot.accounts.push_back(std::move(account));
        }
    }
    {
        Statement rows = Prepare("SELECT a, b FROM friendships");
        while (rows.Step())
            snapshot.friendships.push_back({static_cast<int32_t>(rows.Int(0)), static_cast<int32_t>(rows.Int(1))});
    }
    {
        Statement rows = Prepare("SELECT from_id, to_id FROM friend_offers");
        while (rows.Step())
            snapshot.offers.push_back({static_cast<int32_t>(rows.Int(0)), static_cast<int32_t>(rows.Int(1))});
    }
    {
        // The bound is inclusive. Older likes are left out of this list but still count in
        // accounts.likes.
        Statement rows = Prepare("SELECT giver, receiver, day FROM likes WHERE day >= ?");
        rows.Bind(1, sinceDay);
        while (rows.Step()) {
            snapshot.likes.push_back(
                {static_cast<int32_t>(rows.Int(0)), static_cast<int32_t>(rows.Int(1)), rows.Int(2)});
        }
    }
    {
        Statement rows = Prepare("SELECT id, game_type, player0, player1, state FROM running_tables ORDER BY id");
        while (rows.Step()) {
            snapshot.tables.push_back({static_cast<int32_t>(rows.Int(0)), static_cast<int32_t>(rows.Int(1)),
                                       static_cast<int32_t>(rows.Int(2)), static_cast<int32_t>(rows.Int(3)),
                                       rows.Blob(4)});
        }
    }
    {
        Statement row = Prepare("SELECT value FROM meta WHERE key = 'next_table_id'");
        // Counters are kept as text in meta, hence the parse. If the row is missing the snapshot
        // keeps its initial value, while ReserveTableIds throws.
        if (row.Step()) snapshot.nextTableId = static_cast<int32_t>(std::stoll(row.Text(0)));
    }
    return snapshot;
}

// Transactions don't nest, so a second Begin before Commit or Rollback throws. Methods that write
// in more than one statement, such as CreateAccount, SetAvatar, AddLike and AcceptWord, open none
// themselves and are atomic only between the caller's Begin and Commit.
void SqliteStore::Begin() {
    Execute("BEGIN IMMEDIATE");
}
void SqliteStore::Commit() {
    Execute("COMMIT");
}
void SqliteStore::Rollback() {
    // Autocommit is on when no transaction is open. SQLite ends the transaction itself on some
    // errors, such as a full disk, and a ROLLBACK after that would fail.
    if (!sqlite3_get_autocommit(db_)) Execute("ROLLBACK");
}

// Takes the number from the counter in meta, ignores account.id and returns the number used. As
// the counter only grows here, a deleted account's number is not given out again.
int32_t SqliteStore::CreateAccount(const AccountRecord& account) {
    int64_t id = 0;
    {
        Statement next = Prepare("SELECT value FROM meta WHERE key = 'next_account_id'");
        if (!next.Step()) throw StoreError("meta.next_account_id is missing");
        id = std::stoll(next.Text(0));
    }
    // 2147483647 itself is still given out. The counter then holds 2147483648, which fits in 64
    // bits, and the next call throws here.
    if (id > 2147483647) throw StoreError("account numbers are used up");
    // The counter moves before the insert. If the insert fails, for example on an email already
    // taken, the caller's rollback takes back both.
    Prepare("UPDATE meta SET value = ? WHERE key = 'next_account_id'").Bind(1, std::to_string(id + 1)).Run();
    Statement insert = Prepare(
        "INSERT INTO accounts (id, name, email, password_hash, token_hash, exp, likes, avatar_status, lang, "
        "created_at, last_seen_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, id).Bind(2, account.name).Bind(3, account.email).Bind(4, account.passwordHash);
    insert.BindBlob(5, account.tokenHash.data(), account.tokenHash.size());
    insert.Bind(6, account.exp).Bind(7, account.likes).Bind(8, account.avatarStatus).Bind(9, account.lang);
    insert.Bind(10, account.createdAt).Bind(11, account.lastSeenAt);
    insert.Run();
    return static_cast<int32_t>(id);
}

// An unknown id matches no row and raises no error; the same holds for the other plain updates by
// id.
void SqliteStore::SetName(int32_t id, const std::string& name) {
    Prepare("UPDATE accounts SET name = ? WHERE id = ?").Bind(1, name).Bind(2, id).Run();
}

// One statement sets all three columns, so an email that belongs to another account throws and
// leaves the name and password hash as they were.
void SqliteStore::SetEmailAccount(int32_t id, const std::string& name, const std::string& email,
                                  const std::string& passwordHash) {
    Prepare("UPDATE accounts SET name = ?, email = ?, password_hash = ? WHERE id = ?")
        .Bind(1, name)
        .Bind(2, email)
        .Bind(3, passwordHash)
        .Bind(4, id)
        .Run();
}

void SqliteStore::SetPasswordHash(int32_t id, const std::string& passwordHash) {
    Prepare("UPDATE accounts SET password_hash = ? WHERE id = ?").Bind(1, passwordHash).Bind(2, id).Run();
}

// Stops at zero, since the column's CHECK would reject a negative total: 30 with a delta of -50
// gives 0.
void SqliteStore::AddExperience(int32_t id, int32_t delta) {
    Prepare("UPDATE accounts SET exp = MAX(exp + ?, 0) WHERE id = ?").Bind(1, delta).Bind(2, id).Run();
}

// Keeps one picture per account and replaces the old one. The status is written second and must be
// 0, 2 or 3; another value throws after the picture is already stored, so both writes belong in
// one transaction.
void SqliteStore::SetAvatar(int32_t id, const std::vector<uint8_t>& jpeg, int64_t version, int32_t status) {
    Statement upsert = Prepare(
        "INSERT INTO avatars (account_id, jpeg, version, updated_at) VALUES (?, ?, ?, strftime('%s','now')) "
        "ON CONFLICT (account_id) DO UPDATE SET jpeg = excluded.jpeg, version = excluded.version, "
        "updated_at = excluded.updated_at");
    upsert.Bind(1, id).BindBlob(2, jpeg.data(), jpeg.size()).Bind(3, version);
    upsert.Run();
    Prepare("UPDATE accounts SET avatar_status = ? WHERE id = ?").Bind(1, status).Bind(2, id).Run();
}

std::optional<PictureRecord> SqliteStore::Picture(int32_t id) {
    Statement row = Prepare("SELECT jpeg, version FROM avatars WHERE account_id = ?");
    row.Bind(1, id);
    if (!row.Step()) return std::nullopt;
    return PictureRecord{id, row.Blob(0), row.Int(1)};
}

void SqliteStore::TouchAccount(int32_t id, int64_t now) {
    Prepare("UPDATE accounts SET last_seen_at = ? WHERE id = ?").Bind(1, now).Bind(2, id).Run();
}

// Stores the pair with the smaller id first, as the table's CHECK demands: 7 and 3 become (3, 7),
// so the order of arguments doesn't matter. A repeat keeps the first date. Equal ids throw,
// because ON CONFLICT covers only duplicate keys.
void SqliteStore::AddFriendship(int32_t a, int32_t b, int64_t now) {
    Prepare("INSERT INTO friendships (a, b, since) VALUES (?, ?, ?) ON CONFLICT DO NOTHING")
        .Bind(1, std::min(a, b))
        .Bind(2, std::max(a, b))
        .Bind(3, now)
        .Run();
}

// Must order the pair as AddFriendship does, or the row would not be found.
void SqliteStore::RemoveFriendship(int32_t a, int32_t b) {
    Prepare("DELETE FROM friendships WHERE a = ? AND b = ?").Bind(1, std::min(a, b)).Bind(2, std::max(a, b)).Run();
}

// Offers have a direction: 3 to 7 and 7 to 3 are two separate rows, and RemoveOffer deletes just
// one of them.
void SqliteStore::AddOffer(int32_t from, int32_t to, int64_t now) {
    Prepare("INSERT INTO friend_offers (from_id, to_id, created_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING")
        .Bind(1, from)
        .Bind(2, to)
        .Bind(3, now)
        .Run();
}

void SqliteStore::RemoveOffer(int32_t from, int32_t to) {
    Prepare("DELETE FROM friend_offers WHERE from_id = ? AND to_id = ?").Bind(1, from).Bind(2, to).Run();
}

// There is no ON CONFLICT here on purpose of the count: a second like by the same giver for the
// same receiver and day throws at the insert, before the total below is raised.
void SqliteStore::AddLike(int32_t giver, int32_t receiver, int64_t day) {
    Prepare("INSERT INTO likes (giver, receiver, day) VALUES (?, ?, ?)")
        .Bind(1, giver)
        .Bind(2, receiver)
        .Bind(3, day)
        .Run();
    Prepare("UPDATE accounts SET likes = likes + 1 WHERE id = ?").Bind(1, receiver).Run();
}

// Reserves a run of consecutive ids and returns the first. With the counter at 1 and a count of
// 100, the caller owns 1 to 100 and the counter becomes 101.
int32_t SqliteStore::ReserveTableIds(int32_t count) {
    int64_t id = 0;
    {
        Statement next = Prepare("SELECT value FROM meta WHERE key = 'next_table_id'");
        if (!next.Step()) throw StoreError("meta.next_table_id is missing");
        id = std::stoll(next.Text(0));
    }
    // The sum is made in 64 bits and cannot wrap. Its limit keeps the stored counter within
    // int32_t, which Load casts it to.
    if (count < 1 || id + count > 2147483647) throw StoreError("table numbers are used up");
    Prepare("UPDATE meta SET value = ? WHERE key = 'next_table_id'").Bind(1, std::to_string(id + count)).Run();
    return static_cast<int32_t>(id);
}

// Later saves of the same id replace only the state and the time; game type and players stay as
// first saved.
void SqliteStore::SaveCheckpoint(const TableCheckpoint& table, int64_t now) {
    Statement upsert = Prepare(
        "INSERT INTO running_tables (id, game_type, player0, player1, state, updated_at) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (id) DO UPDATE SET state = excluded.state, updated_at = excluded.updated_at");
    upsert.Bind(1, table.id).Bind(2, table.gameType).Bind(3, table.player0).Bind(4, table.player1);
    upsert.BindBlob(5, table.state.data(), table.state.size()).Bind(6, now);
    upsert.Run();
}

// A row not deleted here comes back in snapshot.tables at the next Load.
void SqliteStore::DeleteCheckpoint(int32_t tableId) {
    Prepare("DELETE FROM running_tables WHERE id = ?").Bind(1, tableId).Run();
}

// The id is the table's number, by which FindGame looks it up. Saving the same game again keeps
// the first row, so a repeat is harmless to the stored result.
void SqliteStore::SaveGame(const GameRecord& game) {
    Statement insert = Prepare(
        "INSERT INTO games (id, game_type, player0, player1, score0, score1, result0, reason, start_word, turns, "
        "started_at, ended_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO NOTHING");
    insert.Bind(1, game.id).Bind(2, game.gameType).Bind(3, game.player0).Bind(4, game.player1);
    insert.Bind(5, game.score0).Bind(6, game.score1).Bind(7, game.result0).Bind(8, game.reason);
    insert.Bind(9, game.startWord).Bind(10, game.turns).Bind(11, game.startedAt).Bind(12, game.endedAt);
    insert.Run();
}

std::optional<GameRecord> SqliteStore::FindGame(int32_t tableId) {
    Statement row = Prepare(
        "SELECT id, game_type, player0, player1, score0, score1, result0, reason, start_word, turns, started_at, "
        "ended_at FROM games WHERE id = ?");
    row.Bind(1, tableId);
    if (!row.Step()) return std::nullopt;
    GameRecord game;
    game.id = static_cast<int32_t>(row.Int(0));
    game.gameType = static_cast<int32_t>(row.Int(1));
    game.player0 = static_cast<int32_t>(row.Int(2));
    game.player1 = static_cast<int32_t>(row.Int(3));
    game.score0 = static_cast<int32_t>(row.Int(4));
    game.score1 = static_cast<int32_t>(row.Int(5));
    game.result0 = static_cast<int32_t>(row.Int(6));
    game.reason = row.Text(7);
    game.startWord = row.Text(8);
    game.turns = row.Text(9);
    game.startedAt = row.Int(10);
    game.endedAt = row.Int(11);
    return game;
}

// The first report of a key inserts 1 and later ones add to the stored count. All six fields form
// the key, so a different day or language starts its own row.
void SqliteStore::CountReport(const ReportKey& key) {
    Prepare(
        "INSERT INTO promo_reports (day, platform, language, bundle, type, subject, count) "
        "VALUES (?, ?, ?, ?, ?, ?, 1) ON CONFLICT DO UPDATE SET count = count + 1")
        .Bind(1, key.day)
        .Bind(2, key.platform)
        .Bind(3, key.language)
        .Bind(4, key.bundle)
        .Bind(5, key.type)
        .Bind(6, key.subject)
        .Run();
}

// Adds up the rows over days, platforms, languages and bundles: counts of 3 and 4 on two days for
// one type and subject give 7.
std::vector<ReportTotal> SqliteStore::ReportTotals() {
    Statement rows =
        Prepare("SELECT type, subject, SUM(count) FROM promo_reports GROUP BY type, subject ORDER BY type, subject");
    std::vector<ReportTotal> totals;
    while (rows.Step()) totals.push_back({rows.Text(0), rows.Text(1), rows.Int(2)});
    return totals;
}

// The key is word and account, so an account that repeats a word adds nothing and the first time
// stays.
void SqliteStore::AddWordSuggestion(const std::string& word, int32_t accountId, int64_t now) {
    Prepare("INSERT INTO word_suggestions (word, account_id, created_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING")
        .Bind(1, word)
        .Bind(2, accountId)
        .Bind(3, now)
        .Run();
}

// With one row per account and word, count(*) is the number of accounts that suggested it. Ties
// are ordered by word.
std::vector<WordSuggestionRecord> SqliteStore::WordSuggestions() {
    Statement rows = Prepare(
        "SELECT word, count(*), min(created_at) FROM word_suggestions GROUP BY word ORDER BY count(*) DESC, word");
    std::vector<WordSuggestionRecord> suggestions;
    while (rows.Step()) suggestions.push_back({rows.Text(0), static_cast<int32_t>(rows.Int(1)), rows.Int(2)});
    return suggestions;
}

// Accepting a word again keeps its first time. The suggestions are cleared afterwards through
// RejectWord, so the word leaves the WordSuggestions list.
void SqliteStore::AcceptWord(const std::string& word, int64_t now) {
    Prepare("INSERT INTO accepted_words (word, accepted_at) VALUES (?, ?) ON CONFLICT DO NOTHING")
        .Bind(1, word)
        .Bind(2, now)
        .Run();
    RejectWord(word);
}

// Drops the word's rows for all accounts but records no refusal, so it can be suggested again.
void SqliteStore::RejectWord(const std::string& word) {
    Prepare("DELETE FROM word_suggestions WHERE word = ?").Bind(1, word).Run();
}

// Reads a table that step2 creates, so on a file not yet migrated Prepare throws.
std::vector<std::string> SqliteStore::AcceptedWords() {
    Statement rows = Prepare("SELECT word FROM accepted_words ORDER BY word");
    std::vector<std::string> words;
    while (rows.Step()) words.push_back(rows.Text(0));
    return words;
}

}  // namespace LettrixServer
