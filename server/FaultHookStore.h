// A store whose commits fail while a named file exists, as they do on a full disk: the tests of
// the failure paths make the server's own store fail under it, and mend it again, without a
// full file system to mount. Off unless the `store_fault_file` setting names a file.
#pragma once
#include "server/Store.h"

#include <filesystem>
#include <memory>

namespace LettrixServer {

std::unique_ptr<Store> WithFaultHook(std::unique_ptr<Store> store, std::filesystem::path faultFile);

}  // namespace LettrixServer
