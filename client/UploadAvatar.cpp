// The upload of the user's new profile picture: an upload token from the game server, then the
// JPEG as a multipart form to the picture server, then the menu again, which signs in anew and
// so shows the stored picture.
#include "client/ClientLogic.h"

#include "engine/Lettrix.h"
#include "engine/Utf.h"

#include "connector/PacketGetAvatarHashOutput.h"
#include "connector/SocketConnector.h"
#include "connector/UserProfile.h"

#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace LettrixClient {
namespace {

using LettrixGame::Lettrix;
using LettrixGame::UserProfile;

constexpr double tokenPollInterval = 0.5;
// The server answers the token request at once; without an answer the connection is gone, and
// the upload fails instead of waiting for ever.
constexpr double tokenWait = 15;

std::int64_t UploadToken() {
    return UserProfile::getCurrentUser().avatarHash;
}

}  // namespace

Platform::Task ClientLogic::UploadAvatar(std::string jpeg) {
    UserProfile::getCurrentUser().avatarHash = 0;
    if (sConnector) sConnector->Send(LettrixGame::PacketGetAvatarHashOutput());
    const double start = GetWorld().Time().gameSeconds;
    while (UploadToken() == 0 && GetWorld().Time().gameSeconds - start < tokenWait) {
        Platform::Log::Debug("Wait");
        co_await Platform::WaitForSeconds{tokenPollInterval};
    }
    const std::int64_t token = UploadToken();

    Platform::HttpResponse response;
    if (token == 0) {
        // Handled as a failed upload: the menu comes back and signs in again.
        Platform::Log::Error("NoUploadToken");
        response.error = "no upload token from the server";
    } else if (Platform::HttpClient* http = GetWorld().GetServices().http) {
        const Platform::SettingsStore* settings = GetWorld().GetServices().settings;
        const std::int32_t user = settings != nullptr ? settings->GetInt("UserID", 0) : 0;
        std::string address;
        address = LettrixGame::Utf16ToUtf8(Lettrix::uploadURL) + "/index.php";
        const std::vector<Platform::MultipartField> form = {
            {"image", std::move(jpeg), "avatar.jpg", "image/jpg"},
            {"userid", std::to_string(user), "", ""},
            {"hash", std::to_string(token), "", ""},
            {"image", "avatar.jpg", "", ""},
        };
        response = co_await http->PostMultipart(address, form);
        if (response.error.empty() && !response.IsOk())
            response.error = "HTTP status " + std::to_string(response.status) + ": " + response.body;
    } else {
        response.error = "no HTTP client";
    }

    Platform::Log::Debug("Sended");
    waitWindow.SetActive(false);
    if (!response.error.empty()) {
        Platform::Log::Error(response.error);
        co_await Platform::WaitForSeconds{1};
        failWindow.SetActive(false);
    }
    LoadMenuThenOnline();
}

}  // namespace LettrixClient
