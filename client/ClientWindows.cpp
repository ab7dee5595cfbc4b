// The shared windows and the message strip: which window opens over which, and the
// rate-the-app offer.
#include "client/ClientLogic.h"

#include "ads/AdMobWrapper.h"
#include "connector/PacketAddNewWordOutput.h"
#include "connector/SocketConnector.h"

#include "engine/Lettrix.h"

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace LettrixClient {
namespace {

using LettrixGame::Lettrix;

// A reference with no live object is skipped, and the animator and the sound are each optional, so
// an indicator lacking either still plays the other.
void PlayIndicator(const ObjectRef& indicator, bool withSound) {
    Platform::GameObject* object = indicator.get();
    if (object == nullptr) return;
    if (auto* animator = object->GetComponent<Platform::Animator>()) animator->Play("Shake");
    if (withSound)
        if (auto* sound = object->GetComponent<Platform::AudioSource>()) sound->Play();
}

}  // namespace

void ClientLogic::ShowMessage(const std::u16string& text) {
    Platform::GameObject* strip = message.get();
    if (strip == nullptr) return;
    // The label is searched for once and kept in showString; without a label the strip still
    // appears, with its text unchanged.
    if (showString == nullptr)
        if (Platform::GameObject* label = strip->FindInSubtree("Text"))
            showString = label->GetComponent<Platform::TextLabel>();
    // The strip goes off first because switching on one that is already showing would restart
    // nothing; the text changes while it is hidden.
    strip->SetActive(false);
    if (showString != nullptr) showString->text = text;
    strip->SetActive(true);  // the strip's appearance starts again
}

// The word is kept in refusedWord_ because SuggestWord() runs later, from the window, and takes no
// argument.
void ClientLogic::ShowNoWord(const std::u16string& word) {
    refusedWord_ = word;
    DeactivateAllWindows();
    noWordWindow.SetActive(true);
    blockRect.SetActive(true);
}

void ClientLogic::SuggestWord() {
    noWordWindow.SetActive(false);
    blockRect.SetActive(false);
    // Empty once a word has been sent, so a second call sends nothing.
    if (refusedWord_.empty()) return;
    // Offline the word is kept, so a later call can still send it. sConnector is tested too, as it
    // is null before the first connect and after LogOut().
    if (!Lettrix::isLoggedIn || noConnection || !sConnector) {
        ShowMessage(u"Предложить слово можно только в сети");
        return;
    }
    sConnector->Send(LettrixGame::PacketAddNewWordOutput(refusedWord_));
    ShowMessage(u"Слово «" + refusedWord_ + u"» отправлено на проверку");
    refusedWord_.clear();
}

void ClientLogic::DeactivateAllWindows() {
    Platform::Log::Debug("DeactivateWindows");
    // Windows not listed here, such as rateWindow or oldVersion, stay as they are, while blockRect
    // goes off regardless.
    for (const ObjectRef* window : {&waitWindow, &failWindow, &playInviteWindow, &noWordWindow, &friendActionsWindow,
                                    &friendInviteWindow, &opponentActions, &opponentFriendActions, &inGameMenu})
        window->SetActive(false);
    blockRect.SetActive(false);
}

void ClientLogic::ShowIngameMenu() {
    // Must come first: it also switches blockRect off, so a later call would undo the lines below.
    DeactivateAllWindows();
    inGameMenu.SetActive(true);
    blockRect.SetActive(true);
}

void ClientLogic::StartAdvertisement() {
    // StartTask does not hold up the caller: ShowOnlineMenu() goes on to its own checks while the
    // advertisement task waits.
    if (AdMobWrapper::AdMobsInterstitial::IsAdLoaded) StartTask(RunAdvertisement());
}

Platform::Task ClientLogic::RunAdvertisement() {
    // The loading screen covers the app for about two seconds of waiting, one before the
    // advertisement is requested and one after.
    loadingScreen.SetActive(true);
    co_await Platform::WaitForSeconds{1};
    AdMobWrapper::AdMobsInterstitial::ShowById(AdMobWrapper::Interstitial0);
    co_await Platform::WaitForSeconds{1};
    loadingScreen.SetActive(false);
}

void ClientLogic::ShowOnlineMenu() {
    StartAdvertisement();
    // Signing in is not enough: ConnectAuth() clears noConnection only after its ping step
    // succeeds.
    if (!Lettrix::isLoggedIn || noConnection) {
        PlayIndicator(offline, true);
        return;
    }
    mainMenu.SetActive(false);
    playOnlineMenu.SetActive(true);
}

void ClientLogic::ShowLoginMenu() {
    if (!Lettrix::isLoggedIn || noConnection) {
        PlayIndicator(offline, false);
        return;
    }
    mainMenu.SetActive(false);
    const Platform::Services& services = GetWorld().GetServices();
    // The password counts in either store, since it stays in the settings until
    // MigrateCredentials() moves it. An address without a password leads to logMenu, not logOut.
    const bool hasMailAccount = services.settings != nullptr && services.settings->HasKey("Mail") &&
                                (services.settings->HasKey("Password") ||
                                 (services.credentials != nullptr && services.credentials->Has("Password")));
    (hasMailAccount ? logOut : logMenu).SetActive(true);
}

void ClientLogic::ShowAds() {
    StartAdvertisement();
}

void ClientLogic::ShowOpponentActions() {
    DeactivateAllWindows();
    blockRect.SetActive(true);
    opponentActions.SetActive(true);
}

void ClientLogic::ShowOpponentFriendActions() {
    DeactivateAllWindows();
    blockRect.SetActive(true);
    opponentFriendActions.SetActive(true);
}

void ClientLogic::ShowFriendActionsWindow() {
    DeactivateAllWindows();
    blockRect.SetActive(true);  // the list's rows and buttons take no touches behind the window
    friendActionsWindow.SetActive(true);
}

void ClientLogic::ShowRemoveFriend(int32_t /*index*/) {
    removeFriend.SetActive(true);
}

// The offer comes on the 3rd, the 15th and the 50th call; after Rate() it never comes again.
void ClientLogic::ShowRateWindow() {
    Platform::SettingsStore* settings = GetWorld().GetServices().settings;
    if (settings == nullptr) return;
    // n is the stored counter, not the call's number: the third call reads 2, as the first reads
    // 0.
    const int n = settings->GetInt("Lounches", 0);
    settings->SetInt("Lounches", n + 1);
    if (n == 2 || n == 15 || n == 51) {
        // Skips one value after an offer, which shifts later calls: the 3rd stores 4, so the 15th
        // reads 15 and stores 17, and the 50th reads 51.
        settings->SetInt("Lounches", n + 2);
        blockRect.SetActive(true);
        rateWindow.SetActive(true);
    }
}

}  // namespace LettrixClient
