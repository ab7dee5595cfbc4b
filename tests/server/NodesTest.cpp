// Several lettrix-server nodes on one PostgreSQL: start-up at the same moment on an empty
// database, accounts and sessions that cross nodes.
#include "tests/server/PostgresServer.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TestClient.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <array>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

namespace LettrixServer {
namespace {

using namespace LettrixGame;

// A new, empty database on the test's PostgreSQL; its address.
std::string FreshDatabase(const PostgresServer& postgres, const std::string& name) {
    PGconn* db = PQconnectdb(postgres.Uri().c_str());
    if (PQstatus(db) != CONNECTION_OK) {
        PQfinish(db);
        throw std::runtime_error("cannot reach the test's PostgreSQL");
    }
    PGresult* created = PQexec(db, ("CREATE DATABASE " + name).c_str());
    const bool isCreated = PQresultStatus(created) == PGRES_COMMAND_OK;
    PQclear(created);
    PQfinish(db);
    if (!isCreated) throw std::runtime_error("cannot create database " + name);
    std::string uri = postgres.Uri();
    uri.replace(uri.find("/postgres?"), 10, "/" + name + "?");
    return uri;
}

// Nodes of one database, every one on its own loopback ports.
class NodeGroup {
public:
    NodeGroup(const std::string& uri, std::size_t count, std::map<std::string, std::string> settings = {}) {
        settings["db"] = uri;
        settings.try_emplace("bot_after_seconds", "30");
        for (std::size_t k = 0; k < count; ++k) nodes_.push_back(std::make_unique<ServerProcess>(settings));
    }
    // Starts every node at the same moment; false when one of them did not come up.
    bool StartTogether() {
        std::vector<std::thread> starters;
        std::vector<int> isStarted(nodes_.size(), 0);
        for (std::size_t k = 0; k < nodes_.size(); ++k) {
            starters.emplace_back([this, k, &isStarted] {
                try {
                    nodes_[k]->Start();
                    isStarted[k] = 1;
                } catch (const std::exception&) {}
            });
        }
        for (std::thread& starter : starters) starter.join();
        return std::all_of(isStarted.begin(), isStarted.end(), [](int started) { return started == 1; });
    }
    ServerProcess& operator[](std::size_t k) { return *nodes_[k]; }
    std::size_t Size() const { return nodes_.size(); }

private:
    std::vector<std::unique_ptr<ServerProcess>> nodes_;
};

TEST(Nodes, ThreeStartedAtOnceOnAnEmptyDatabaseAllServeAndNumberTablesApart) {
    PostgresServer postgres;
    if (const auto whyNot = postgres.Start()) GTEST_SKIP() << "no PostgreSQL for this test: " << *whyNot;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        NodeGroup nodes(FreshDatabase(postgres, "start" + std::to_string(round)), 3);
        ASSERT_TRUE(nodes.StartTogether());
        std::set<int32_t> tableIds;
        for (std::size_t k = 0; k < nodes.Size(); ++k) {
            TestClient a(nodes[k].TcpPort());
            TestClient b(nodes[k].TcpPort());
            ASSERT_GT(a.Register(), 0);
            ASSERT_GT(b.Register(), 0);
            a.Send(FindGameRequest{5, 1});
            b.Send(FindGameRequest{5, 1});
            const auto table = a.WaitFor<FindGameMessage>();
            ASSERT_TRUE(table.has_value());
            EXPECT_TRUE(tableIds.insert(table->tableID).second) << "table " << table->tableID << " given twice";
            a.Send(UserFoldRequest{0, 0, table->tableID});
            ASSERT_TRUE(b.WaitFor<EndGameMessage>().has_value());
        }
        for (std::size_t k = 0; k < nodes.Size(); ++k) EXPECT_EQ(nodes[k].Stop(), 0) << nodes[k].Log();
    }
}

}  // namespace
}  // namespace LettrixServer
