/*
 * Downloads the promo feeds and tells the listeners of the result. Each public download call
 * starts a Run task, which builds the address with FeedUrl, waits for Fetch and raises a
 * notification with the loaded document. The document belongs to the downloader and is replaced by
 * its next download, so listeners should take what they need from it during the call.
 */
#include "promo/FeedDownloaders.h"

#include "promo/Main.h"

#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace Crosspromo {

std::string FeedUrl(std::string_view script, std::string_view logName) {
    // A feed may be asked for before Main::Apply has run; without this the language in the address
    // could be empty.
    Main::EnsureLanguage();
    // For the banner on a Russian system the part after the server address begins
    // "BannerXMLOut.php?language=Russian&platform=Android&bundlename=".
    const std::string url = Main::ServerURL + std::string(script) + "?language=" + Main::systemLanguage +
                            "&platform=" + std::string(NameOf(Main::platform)) + "&bundlename=" + Main::bundleId;
    Debugger::Log("Создан URL для загрузки XML данных \"" + std::string(logName) + "\": " + url);
    return url;
}

::Platform::Task XmlFeedDownloader::Fetch(std::string url, bool& isXml) {
    ::Platform::HttpResponse response;
    if (::Platform::HttpClient* http = GetWorld().GetServices().http) {
        const ::Platform::HttpRequest request = http->Get(url);
        response = co_await request;
    } else {
        response.error = "no HTTP client";
    }
    // A transfer that failed is a reply that is not XML: its error stands for the text.
    const std::string text = response.IsOk() ? response.body : response.body + response.error;
    // A failed transfer is not parsed at all, even if part of a body came. The result goes out
    // through isXml, a local of the waiting Run, which stays alive while Fetch is suspended.
    isXml = response.IsOk() && document_.LoadXml(text);
    if (!isXml) {
        document_.LoadXml("");
        ::Platform::Log::Warning(text);
        ::Platform::Log::Warning(response.IsOk() ? document_.Error() : "no reply: " + response.error);
    }
}

void BannerXMLDownloader::DownloadBannerXml() {
    StartTask(Run());
}

::Platform::Task BannerXMLDownloader::Run() {
    bool isXml = false;
    co_await Fetch(FeedUrl("BannerXMLOut.php", "Банера"), isXml);
    // A failed banner download raises nothing; its only trace is the log.
    if (isXml) OnBannerXMLDownloaded.Raise(Document());
}

void CrossLinksXMLDownloader::DownloadCrossLinksXml() {
    StartTask(Run());
}

::Platform::Task CrossLinksXMLDownloader::Run() {
    bool isXml = false;
    co_await Fetch(FeedUrl("CrossPromotionXMLOut.php", "Кросс-промо"), isXml);
    // Exactly one of the two notifications follows a finished download, which lets the panel take
    // its loading indicator away in either case.
    if (isXml) OnCrossLinksXMLDownloaded.Raise(Document());
    else OnCrossLinksXmlDownloadFailed.Raise();
}

void PushCampaignsXMLDownloader::DownloadPushCampaignsXml() {
    StartTask(Run());
}

::Platform::Task PushCampaignsXMLDownloader::Run() {
    bool isXml = false;
    co_await Fetch(FeedUrl("PushCampaignXMLOut.php", "Пуш кампаний"), isXml);
    if (isXml) OnPushCampaignsXMLDownloaded.Raise(Document());
}

}  // namespace Crosspromo
