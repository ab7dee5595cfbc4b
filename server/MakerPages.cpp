// Plain HTML with one small style sheet: readable on a phone (the viewport's width) and on a
// desktop (a column of limited width). No script, no outside resources.
#include "server/MakerPages.h"

namespace LettrixServer {
namespace {

// Page pastes this sheet into its style element as it stands. The classes card, game, button and
// stars are named in the page bodies below, so a rename has to happen in both places. The h1 size
// follows the screen between two limits: with 17px text, 7vw on a 360px phone is 25.2px, while on
// a 500px window 35px is cut to the upper limit of 28.9px.
constexpr std::string_view style = R"(
body { margin: 0; background: #F4EBDD; color: #2B2D42; font: 17px/1.5 "PT Sans", "DejaVu Sans", sans-serif; }
main { max-width: 40em; margin: 0 auto; padding: 1.2em 1em 2.5em; }
h1 { font-size: clamp(1.3em, 7vw, 1.7em); margin: 0.2em 0 0.6em; overflow-wrap: break-word; }
h2 { font-size: 1.2em; margin: 1.4em 0 0.4em; }
.card > h2:first-child { margin-top: 0.2em; }
a { color: #21867A; }
.card { background: #FFFBF4; border-radius: 14px; padding: 0.9em 1.1em; margin: 0.8em 0; }
.game { display: flex; gap: 0.9em; align-items: center; }
.game img { width: 72px; height: 72px; border-radius: 14px; flex: none; background: #B8B8B8; }
.game h2 { margin: 0; }
.game p { margin: 0.2em 0 0.5em; }
.button { display: inline-block; background: #2A9D8F; color: #FFFFFF; text-decoration: none; font-weight: bold;
          padding: 0.45em 1.2em; border-radius: 12px; }
.stars { font-size: 2.2em; letter-spacing: 0.15em; color: #E9C46A; margin: 0; }
)";

// Only the title is escaped here. The body goes in as markup, so a caller has to pass outside text
// through XmlEscaped first, as GamesPage does with the feed's fields.
std::string Page(std::string_view title, std::string_view body) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>";
    page += XmlEscaped(title);
    page += "</title><style>";
    page += style;
    page += "</style></head><body><main>\n";
    page += body;
    page += "\n</main></body></html>\n";
    return page;
}

// Decides whether an address from the feed may become a src or href; escaping alone would leave
// its scheme as it is. The match is case-sensitive and wants the full prefix, so an empty field, a
// relative path or an upper-case scheme gives false and the caller leaves the element out.
bool IsWebAddress(std::string_view url) {
    return url.starts_with("https://") || url.starts_with("http://");
}

}  // namespace

// Fixed text that takes no input. It makes statements about the rest of the program, for instance
// that ad counts carry no account number, so a change in what is stored or logged needs a matching
// change here. A closing parenthesis directly followed by a straight quote would end the raw
// string.
std::string PrivacyPolicyPage() {
    return Page("Леттрикс: конфиденциальность", R"(<h1>Конфиденциальность</h1>
<p>Леттрикс — игра в слова для двоих. Здесь сказано, что игра хранит о вас, где и как это удалить.</p>
<div class="card">
<h2>Что хранится на вашем устройстве</h2>
<p>Настройки игры (громкость, выбранный соперник, время хода), имя и номер учётной записи, опыт, звание,
лайки и число друзей, отложенная партия, ваша картинка профиля и счётчики показов рекламы других игр.
Пароль и ключ входа лежат отдельно, в файле, который может читать только ваша учётная запись
компьютера. Журнал игры в папке данных не содержит ни пароля, ни ключа входа.</p>
</div>
<div class="card">
<h2>Что хранит сервер</h2>
<p>Для игры по сети сервер хранит номер и имя учётной записи, адрес почты (если вы зарегистрировались по
почте), пароль и ключ входа только в виде необратимых свёрток, опыт, лайки, список друзей и приглашений,
картинку профиля, записи сыгранных партий и предложенные вами слова. Сообщения о показах рекламы других
игр сервер только считает: по дню, платформе, языку и игре, без номера учётной записи и без адреса.
В журнале сервера остаются время, номер учётной записи и сетевой адрес соединения.</p>
<p>Ничего из этого не передаётся другим компаниям. Другим игрокам видны только имя, звание, опыт, лайки и
картинка профиля.</p>
</div>
<div class="card">
<h2>Как удалить учётную запись</h2>
<p>На устройстве: в меню нажмите на карточку игрока и выберите «Выйти из учётной записи» — игра забудет
пароль и ключ входа. Удаление папки данных игры стирает всё остальное.</p>
<p>На сервере: напишите владельцу сервера, с которым играете, с адреса почты учётной записи или укажите её
номер. Учётная запись удаляется вместе со всем, что к ней относится: картинкой, друзьями, лайками,
записями партий и предложенными словами.</p>
</div>)");
}

// The link to games.html is relative, so the games page has to answer under that name beside this
// one. The stars are decoration, hidden from screen readers by aria-hidden.
std::string RatePage() {
    return Page("Леттрикс: оценить игру", R"(<h1>Нравится Леттрикс?</h1>
<div class="card">
<p class="stars" aria-hidden="true">★★★★★</p>
<p>Спасибо, что играете! Расскажите об игре друзьям: кнопка «Пригласить друга» в меню отправит им
приглашение. А если чего-то не хватает или что-то мешает, напишите владельцу сервера — каждое письмо
читают.</p>
<p><a class="button" href="games.html">Другие игры</a></p>
</div>)");
}

std::string GamesPage(const PromoList& crossLinks) {
    std::string body = "<h1>Наши игры</h1>\n";
    for (const PromoItem& item : crossLinks.items) {
        body += "<div class=\"card game\">";
        // The alt text is empty because the game's name follows in the heading.
        if (const std::string icon = item.Field("ImageURL"); IsWebAddress(icon))
            body += "<img src=\"" + XmlEscaped(icon) + "\" alt=\"\">";
        body +=
            "<div><h2>" + XmlEscaped(item.Field("AppName")) + "</h2><p>" + XmlEscaped(item.Field("PromoText")) + "</p>";
        // Without a web address there is no button at all; with one, an empty ButtonText falls
        // back to a standard label.
        if (const std::string link = item.Field("ButtonURL"); IsWebAddress(link))
            body += "<a class=\"button\" href=\"" + XmlEscaped(link) + "\">" +
                    XmlEscaped(item.Field("ButtonText").empty() ? "Открыть" : item.Field("ButtonText")) + "</a>";
        // Closes the text column, then the card. The image and the link open no div, so the count
        // holds with or without them.
        body += "</div></div>\n";
    }
    if (crossLinks.items.empty()) body += "<div class=\"card\"><p>Скоро здесь появятся другие наши игры.</p></div>\n";
    body += "<p><a href=\"privacypolicy.php\">Конфиденциальность</a></p>";
    return Page("Леттрикс: наши игры", body);
}

}  // namespace LettrixServer
