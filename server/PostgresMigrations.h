// The numbered schema steps of the PostgreSQL store; step k brings the schema from version k-1 to k.
#pragma once
#include <span>

namespace LettrixServer {

std::span<const char* const> PostgresMigrations();

}  // namespace LettrixServer
