/*
 * Fetches a picture, decodes it and puts it into a sprite element. ShowPicture looks among the
 * kept textures first and finishes at once on a hit; otherwise it waits for the download, keeps
 * the texture under its address and shows it. Failures are not kept, so the next call for the same
 * address tries again.
 */
#include "promo/PictureDownload.h"

#include "platform/HttpClient.h"
#include "platform/ImageCodecs.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/World.h"

#include <map>
#include <memory>

namespace Crosspromo {
namespace {

constexpr std::size_t mostKeptPictures = 64;

std::map<std::string, std::shared_ptr<::Platform::Texture>>& KeptPictures() {
    static std::map<std::string, std::shared_ptr<::Platform::Texture>> pictures;
    return pictures;
}

void Show(::Platform::SpriteRenderer* element, std::shared_ptr<::Platform::Texture> texture) {
    element->sprite = ::Platform::Sprite::Whole(std::move(texture), 100, {0, 0});
    // Puts the full colour back, since the banner's image is given zero alpha when its panel
    // closes.
    element->color = ::Platform::Color::Hex(0xFFFFFF);
}

}  // namespace

::Platform::Task ShowPicture(::Platform::World& world, std::string url, ::Platform::SpriteRenderer* element) {
    if (element == nullptr || url.empty()) co_return;
    // A reference to the static map, so it stays valid across the wait below, while other tasks
    // may add pictures or clear it.
    auto& kept = KeptPictures();
    if (const auto found = kept.find(url); found != kept.end()) {
        Show(element, found->second);
        co_return;
    }
    ::Platform::HttpClient* http = world.GetServices().http;
    if (http == nullptr) co_return;
    const ::Platform::HttpRequest request = http->Get(url);
    const ::Platform::HttpResponse response = co_await request;
    if (!response.IsOk()) {
        ::Platform::Log::Debug("promo picture " + url + " did not come: " + response.error);
        co_return;
    }
    auto pixels = ::Platform::DecodeImage(std::string_view(response.body));
    if (!pixels) {
        ::Platform::Log::Debug("promo picture " + url + " is not a PNG or JPEG picture");
        co_return;
    }
    auto texture = std::make_shared<::Platform::Texture>(std::move(*pixels));
    // At the limit everything goes at once: with 64 pictures kept, the next download empties the
    // map and is then kept alone. Textures are shared, so clearing the map only gives up its own
    // hold on them.
    if (kept.size() >= mostKeptPictures) kept.clear();
    // Kept before it is shown, because the next line moves the pointer away.
    kept[url] = texture;
    Show(element, std::move(texture));
}

void ForgetPictures() {
    KeptPictures().clear();
}

}  // namespace Crosspromo
