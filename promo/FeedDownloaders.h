// The three feed downloads, each a component of the panel that shows its feed. A download is a
// task: the GET goes out, the task resumes when the reply is there, and the reply is loaded as
// an XML document, which the listeners are told of. Nothing is cached: each call downloads anew.
#pragma once
#include "platform/Notification.h"
#include "platform/XmlDocument.h"

#include "platform/Component.h"

#include <string>

namespace Crosspromo {

// The address of a feed script with the module's language, platform and identity, unescaped;
// building it writes its log line (`logName` is the feed's name in that line).
std::string FeedUrl(std::string_view script, std::string_view logName);

class XmlFeedDownloader : public ::Platform::Component {
public:
    // The document of the last download.
    const ::Platform::XmlDocument& Document() const { return document_; }

protected:
    // Downloads and loads the reply; true when it is XML. A reply that is not (no reply at all
    // included) writes the received text and the error to the log.
    ::Platform::Task Fetch(std::string url, bool& isXml);

private:
    ::Platform::XmlDocument document_;
};

class BannerXMLDownloader : public XmlFeedDownloader {
public:
    ::Platform::Notification<const ::Platform::XmlDocument&> OnBannerXMLDownloaded;
    void DownloadBannerXml();

private:
    ::Platform::Task Run();
};

class CrossLinksXMLDownloader : public XmlFeedDownloader {
public:
    ::Platform::Notification<const ::Platform::XmlDocument&> OnCrossLinksXMLDownloaded;
    ::Platform::Notification<> OnCrossLinksXmlDownloadFailed;
    void DownloadCrossLinksXml();

private:
    ::Platform::Task Run();
};

class PushCampaignsXMLDownloader : public XmlFeedDownloader {
public:
    ::Platform::Notification<const ::Platform::XmlDocument&> OnPushCampaignsXMLDownloaded;
    void DownloadPushCampaignsXml();

private:
    ::Platform::Task Run();
};

}  // namespace Crosspromo
