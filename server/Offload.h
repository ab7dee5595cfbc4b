// Runs a function on another executor (a thread pool) and resumes the awaiting coroutine on its
// own executor with the result. The function must not touch the network thread's state.
#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <memory>
#include <utility>

namespace LettrixServer {

template <typename Executor, typename Work>
auto RunOn(Executor pool, Work work) -> asio::awaitable<decltype(work())> {
    using Result = decltype(work());
    return asio::async_initiate<decltype(asio::use_awaitable), void(Result)>(
        [pool](auto handler, Work job) {
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            asio::post(pool, [shared, job = std::move(job)]() mutable {
                Result result = job();
                auto home = asio::get_associated_executor(*shared);
                asio::post(home, [shared, result = std::move(result)]() mutable { (*shared)(std::move(result)); });
            });
        },
        asio::use_awaitable, std::move(work));
}

}  // namespace LettrixServer
