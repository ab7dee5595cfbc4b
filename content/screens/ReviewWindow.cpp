// The board is a column of cells per board column, from the left, each cell's row from the
// bottom, as in the game; below it the legend, the turn, the best move and the buttons.
#include "content/screens/ReviewWindow.h"

#include "content/screens/ScreenParts.h"

#include "game/GameArt.h"

#include "platform/ClosedByBack.h"
#include "platform/DataFolder.h"
#include "platform/SpriteRenderer.h"

namespace LettrixScreens {
namespace {

using namespace Platform;
using namespace LettrixGame;
namespace ArtNs = LettrixGame::Art;

// Rings are first built in this same colour, so a ring cannot be told from the panel until it is
// given another one.
constexpr Color windowCard = LettrixGame::Art::windowCard;
constexpr Color mutedInk = LettrixGame::Art::mutedInk;
constexpr float cellSize = 0.66f;
// The sizes depend on each other: a ring of 0.8 around a cell of 0.66 shows as a border 0.07 wide
// on each side, and the step of 0.84 leaves 0.04 between neighbouring rings. A ring as large as
// the step would touch the next one.
constexpr float ringSize = 0.8f;
constexpr float cellStep = 0.84f;
constexpr float boardCentreY = 0.8f;

void AddLegend(GameObject& window, std::string name, std::u16string text, float x, Color color) {
    AddPanel(window, name + "Swatch", {x - 0.95f, -1.52f, -0.1f}, {0.28f, 0.28f}, color);
    TextLabel& label =
        AddLabel(window, name, std::move(text), 0.22f, {x + 0.2f, -1.52f, -0.1f}, {2.0f, 0.35f}, mutedInk);
    label.horizontalAlign = HorizontalAlign::Left;
}

}  // namespace

// Builds the window once and hands its labels, buttons and cell sprites to the view, which is
// returned. The button callbacks keep plain pointers to the view and the window, so they hold only
// while the window object exists.
ReviewView& BuildReviewWindow(World& world, Vector3 at) {
    GameObject& window = world.CreateObject("GameReview");
    window.transform.localPosition = at;
    AddShade(window);
    AddPanel(window, "Panel", {0, 0, 0.1f}, {5.8f, 9.2f}, windowCard);
    ReviewView& view = window.AddComponent<ReviewView>();
    AddLabel(window, "ReviewTitle", u"Разбор партии", 0.46f, {0, 4.1f, -0.1f}, {5.0f, 0.6f}, ArtNs::ink, true);
    view.header = &AddLabel(window, "ReviewHeader", u"", 0.26f, {0, 3.58f, -0.1f}, {4.3f, 0.4f}, ArtNs::ink, true);
    view.matched = &AddLabel(window, "ReviewMatched", u"", 0.22f, {0, 3.18f, -0.1f}, {5.3f, 0.36f}, mutedInk);
    ReviewView* shown = &view;
    // Games are listed newest first, so a newer game lies at a lower index: -1 here, and +1 on the
    // opposite arrow.
    view.newerGame = &AddButton(window, "ReviewNewerGame", u"<", {-2.45f, 3.58f, -0.1f}, {0.6f, 0.55f},
                                [shown] { shown->SwitchGame(-1); });
    view.olderGame = &AddButton(window, "ReviewOlderGame", u">", {2.45f, 3.58f, -0.1f}, {0.6f, 0.55f},
                                [shown] { shown->SwitchGame(1); });
    GameObject& board = window.CreateChild("ReviewBoard");
    board.transform.localPosition = {0, boardCentreY, -0.1f};
    // Centres the grid on the board object: with a side of 5 the first centre is -0.84 * 4 / 2 =
    // -1.68 and the last is 1.68.
    const float first = -cellStep * static_cast<float>(view.side - 1) / 2;
    for (int32_t x = 0; x < view.side; ++x) {
        for (int32_t y = 0; y < view.side; ++y) {
            const std::string name = "ReviewCell" + std::to_string(x) + std::to_string(y);
            const Vector3 centre{first + cellStep * static_cast<float>(x), first + cellStep * static_cast<float>(y), 0};
            GameObject& ring = AddPanel(board, name + "Ring", centre, {ringSize, ringSize}, windowCard);
            // Rings, cells, letters and bonuses each gain one entry per pass, so one index serves
            // all four lists: x * side + y. With a side of 5, column 2, row 3 is entry 13.
            // Swapping the loops would change that order.
            view.rings.push_back(ring.GetComponent<SpriteRenderer>());
            GameObject& cell = AddPanel(board, name, {centre.x, centre.y, -0.01f}, {cellSize, cellSize}, ArtNs::paper);
            view.cells.push_back(cell.GetComponent<SpriteRenderer>());
            // The letter and the bonus are children of the cell, a little in front of it and both
            // at its centre, so only one of them can be read at a time.
            view.letters.push_back(
                &AddLabel(cell, "Letter", u"", 0.4f, {0, 0, -0.01f}, {0.6f, 0.6f}, ArtNs::ink, true));
            view.bonuses.push_back(
                &AddLabel(cell, "Bonus", u"", 0.17f, {0, 0, -0.01f}, {0.6f, 0.3f}, ArtNs::tealDark, true));
        }
    }
    AddLegend(window, "ReviewLegendPlayed", u"сыгранный ход", -1.3f, ArtNs::amber);
    AddLegend(window, "ReviewLegendBest", u"лучший ход", 1.5f, Color::Hex(0x6A994E));
    view.position = &AddLabel(window, "ReviewPosition", u"", 0.24f, {0, -1.95f, -0.1f}, {5.0f, 0.35f}, mutedInk);
    view.turnLine = &AddLabel(window, "ReviewTurn", u"", 0.26f, {0, -2.35f, -0.1f}, {5.4f, 0.4f}, ArtNs::ink);
    view.bestLine = &AddLabel(window, "ReviewBest", u"", 0.26f, {0, -2.75f, -0.1f}, {5.4f, 0.4f}, ArtNs::greenText);
    AddButton(
        window, "ReviewPrevious", u"Назад", {-1.35f, -3.4f, -0.1f}, {2.4f, 0.66f}, [shown] { shown->Step(-1); }, 0.3f);
    AddButton(
        window, "ReviewNext", u"Вперёд", {1.35f, -3.4f, -0.1f}, {2.4f, 0.66f}, [shown] { shown->Step(1); }, 0.3f);
    AddButton(
        window, "ReviewCopy", u"Копировать", {-1.35f, -4.15f, -0.1f}, {2.4f, 0.66f}, [shown] { shown->CopyText(); },
        0.3f);
    GameObject* self = &window;
    GameObject& close = AddButton(
        window, "ReviewClose", u"Закрыть", {1.35f, -4.15f, -0.1f}, {2.4f, 0.66f}, [self] { self->SetActive(false); },
        0.3f);
    // Back is tied to the close button itself, so the way the window closes stays defined in that
    // one callback.
    window.AddComponent<ClosedByBack>().close = ClosedByBack::Clicking(close);
    window.SetActive(false);
    return view;
}

// Finds the window by its object name and does nothing when the scene has none. The window is
// inactive until opened, so this relies on Find reaching inactive objects too.
void OpenKeptReviews(World& world) {
    GameObject* window = world.Find("GameReview");
    ReviewView* view = window != nullptr ? window->GetComponent<ReviewView>() : nullptr;
    if (view == nullptr) return;
    DataFolder* folder = world.GetServices().dataFolder;
    // Without a data folder the view is still opened, with an empty list of games.
    view->Open(folder != nullptr ? LoadGameRecords(*folder) : std::vector<GameRecord>{});
}

}  // namespace LettrixScreens
