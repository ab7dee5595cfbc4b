// The rules in a few short pages, turned with the arrows in both directions.
#include "content/screens/GameScreen.h"
#include "content/screens/ScreenParts.h"

#include "game/Controls.h"
#include "game/GameArt.h"

#include "platform/Animation.h"
#include "platform/ClosedByBack.h"
#include "platform/HitBox.h"
#include "platform/SpriteRenderer.h"

namespace LettrixScreens {
namespace {

using namespace Platform;
namespace ArtNs = LettrixGame::Art;

const std::vector<std::u16string>& Pages() {
    // Each entry is one whole page: a heading, an empty line and the body. The list is built on
    // the first call and shared afterwards. A new page needs only a new entry here, as long as it
    // fits the label's box at full letter size.
    static const std::vector<std::u16string> pages = {
        u"Цель игры\n\nСоставляйте слова из букв на поле и набирайте больше очков, чем соперник. "
        u"В начале в средней строке лежит слово из пяти букв.",
        u"Ход\n\nНажмите на свободную клетку рядом с буквой (она отмечена рамкой) и выберите букву. "
        u"Затем проведите пальцем слово по соседним клеткам — по горизонтали и вертикали — так, "
        u"чтобы оно проходило через новую букву, и нажмите OK.",
        u"Очки\n\nСлово приносит столько очков, сколько в нём букв. Бонус на клетке меняет счёт: "
        u"−3, −2, −1, +1, +2, +3 или ×2. Одно слово нельзя сыграть дважды.",
        u"Конец игры\n\nИгра кончается, когда ходящий не может составить ни одного слова, "
        u"или когда кто-то сдаётся. Можно пропустить ход. Сыгранные слова — в списке вверху.",
    };
    return pages;
}

}  // namespace

void BuildHelpWindow(World& /*world*/, GameObject& parent) {
    GameObject& help = parent.CreateChild("Help");
    help.transform.localPosition = {2, 2.4f, -7};
    AddShade(help);
    AddPanel(help, "Card", {0, 0, 0.1f}, {5.9f, 7.4f}, Platform::Color::Hex(0xFFFBF4));
    auto& script = help.AddComponent<LettrixGame::GameHelpScript>();
    script.pages = Pages();
    // Two labels of the same size lie exactly on top of each other, so that a page turn can fade
    // one text out while the other fades in. Letters are not shrunk to fit, which keeps them the
    // same size on every page.
    for (const char* name : {"PrevPage", "CurrPage"}) {
        TextLabel& page = AddLabel(help, name, u"", 0.34f, {0, 0.55f, -0.01f}, {5.2f, 5.6f}, ArtNs::ink);
        page.wraps = true;
        page.shrinksToFit = false;
        page.verticalAlign = VerticalAlign::Top;
        (std::string(name) == "CurrPage" ? script.currPage : script.prevPage) = &page;
    }
    auto& animator = help.AddComponent<Animator>();
    // The tracks find the labels by child name, so these names must match the ones given in the
    // loop above. Both run for the same 0.3 seconds in opposite directions.
    animator.AddClip(Clip("ImageFadeIn", 0.3f,
                          {{"CurrPage", AnimatedProperty::Alpha, {{0, 0}, {0.3f, 1}}},
                           {"PrevPage", AnimatedProperty::Alpha, {{0, 1}, {0.3f, 0}}}}));
    // The handlers hold the script by reference. That works because the script and the buttons
    // belong to the same help window and go away with it.
    AddButton(
        help, "PrevPageButton", u"‹", {-2.1f, -2.95f, -0.01f}, {0.9f, 0.8f}, [&script] { script.PrevRage(); }, 0.55f);
    AddButton(
        help, "NextPageButton", u"›", {2.1f, -2.95f, -0.01f}, {0.9f, 0.8f}, [&script] { script.NextPage(); }, 0.55f);
    GameObject* self = &help;
    GameObject& close = AddButton(
        help, "CloseHelp", u"Понятно", {0, -2.95f, -0.01f}, {2.4f, 0.8f}, [self] { self->SetActive(false); }, 0.34f);
    // Going back acts as a click on the closing button, so there is one way to close the window.
    help.AddComponent<ClosedByBack>().close = ClosedByBack::Clicking(close);
    help.SetActive(false);
}

}  // namespace LettrixScreens
