// libpq for the node work: text parameters and text results.
#include "server/NodeDb.h"

#include "server/Store.h"

#include <libpq-fe.h>

namespace LettrixServer {

NodeDb::NodeDb(const std::string& uri) : db_(PQconnectdb(uri.c_str())) {
    if (PQstatus(db_) != CONNECTION_OK) {
        const std::string message = db_ ? PQerrorMessage(db_) : "out of memory";
        // libpq hands back an object even for a failed connection, and it must be finished here
        // because a throwing constructor never runs the destructor. The message is copied first,
        // as its text belongs to the connection.
        PQfinish(db_);
        db_ = nullptr;
        throw StoreError("cannot connect to PostgreSQL: " + message);
    }
    Exec("SET client_min_messages = warning");
}

NodeDb::~NodeDb() {
    PQfinish(db_);
}

std::vector<NodeDb::Row> NodeDb::Exec(const std::string& sql, const std::vector<Param>& params) {
    // Reconnecting happens only before sending. A connection lost while the statement runs ends in
    // the throw below and is not retried, since the server may already have carried it out.
    if (PQstatus(db_) != CONNECTION_OK) Reset();
    std::vector<const char*> values;
    // These pointers borrow the strings in params, which outlive the call; a null pointer is how
    // libpq takes NULL.
    for (const Param& param : params) values.push_back(param ? param->c_str() : nullptr);
    PGresult* result =
        PQexecParams(db_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    // A null result also lands here, because PQresultStatus reports it as a fatal error.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string message = PQerrorMessage(db_);
        PQclear(result);
        throw StoreError("postgresql: " + message);
    }
    std::vector<Row> rows;
    for (int r = 0; r < PQntuples(result); ++r) {
        Row row;
        for (int c = 0; c < PQnfields(result); ++c) {
            // PQgetvalue returns an empty string for NULL, so only this test keeps the two apart.
            if (PQgetisnull(result, r, c)) row.emplace_back(std::nullopt);
            else row.emplace_back(PQgetvalue(result, r, c));
        }
        rows.push_back(std::move(row));
    }
    PQclear(result);
    return rows;
}

int NodeDb::Socket() const {
    return PQsocket(db_);
}

bool NodeDb::ConsumeInput() {
    return PQconsumeInput(db_) == 1 && PQstatus(db_) == CONNECTION_OK;
}

std::vector<std::pair<std::string, std::string>> NodeDb::TakeNotifications() {
    std::vector<std::pair<std::string, std::string>> notes;
    // PQnotifies does not read the socket, so ConsumeInput has to come first. Both strings live in
    // the notification's own memory and are copied before it is freed.
    while (PGnotify* note = PQnotifies(db_)) {
        notes.emplace_back(note->relname, note->extra);
        PQfreemem(note);
    }
    return notes;
}

bool NodeDb::IsGood() const {
    return PQstatus(db_) == CONNECTION_OK;
}

void NodeDb::Reset() {
    PQreset(db_);
    if (PQstatus(db_) != CONNECTION_OK) throw StoreError(std::string("postgresql: ") + PQerrorMessage(db_));
}

}  // namespace LettrixServer
