// The store of a node that shares its database with other nodes: every call passes through, and
// the changes other nodes keep copies of (an account's name, e-mail, experience, likes and
// picture; friendships, offers and likes) are announced on the bus once their transaction has
// committed, so the other nodes refresh or update what they hold.
#pragma once
#include "server/Bus.h"
#include "server/Store.h"

#include <memory>

namespace LettrixServer {

std::unique_ptr<Store> WithBusAnnouncements(std::unique_ptr<Store> store, std::shared_ptr<BusOutbox> outbox);

}  // namespace LettrixServer
