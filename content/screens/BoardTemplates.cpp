// Cells fall into place with an ease-out and a small stagger; badges pop in once the cells
// have landed and shrink away when used; every letter picture is a tile with its letter.
#include "content/screens/BoardTemplates.h"
#include "content/screens/ScreenParts.h"

#include "game/Board.h"
#include "game/GameArt.h"
#include "game/GameSounds.h"
#include "game/TiltedTiles.h"

#include "engine/Lettrix.h"

#include "platform/Animation.h"
#include "platform/HitBox.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"

#include <string>

namespace LettrixScreens {
namespace {

using namespace Platform;
namespace Art = LettrixGame::Art;
namespace BonusKind = LettrixGame::BonusKind;
namespace CellArrow = LettrixGame::CellArrow;

// Each name serves twice, as a child's name in CellTemplate and as a track path in FallClip, so
// the order is fixed. Places 0 to 2 match the Art::TileLayer values they are cast to, 3 is the
// marker and 4 + k is arrow k.
constexpr const char* layerNames[] = {"Normal", "Selected", "Placed", "Marker", "Arrow0", "Arrow1", "Arrow2", "Arrow3"};

// A letter picture: the tile with its letter in the pixels, tilted with its layer (see
// TiltedLetter).
std::unique_ptr<GameObject> LetterPicture(char16_t letter, Art::TileLayer layer, std::string name = "Letter") {
    auto picture = std::make_unique<GameObject>(std::move(name));
    // A space stands for a placed tile without a letter, which has its own picture whatever the
    // layer is.
    picture->AddComponent<SpriteRenderer>(letter == u' ' ? Art::EmptyPlacedTile() : Art::Tile(layer));
    picture->AddComponent<LettrixGame::TiltedLetter>(layer, letter);
    // Pictures start hidden, so a new cell shows no letter until one is switched on.
    picture->SetActive(false);
    return picture;
}

// The layers wait 7 units up for the delay, then ease down to 0. For n = 2 the delay is 0.14 s and
// the fall 0.55 s, so the clip lasts 0.69 s; n = 0 starts at once and lasts 0.45 s.
AnimationClip FallClip(int n) {
    AnimationClip clip;
    clip.name = "Fall" + std::to_string(n);
    const float delay = 0.07f * static_cast<float>(n);
    const float length = 0.45f + 0.05f * static_cast<float>(n);
    clip.lengthSeconds = delay + length;
    // The letter layers and the marker fall; the arrows keep their places at the cell's edges.
    for (int k = 0; k < 4; ++k) {
        const char* layer = layerNames[k];
        AnimationTrack track{layer,
                             AnimatedProperty::PositionY,
                             {{0, 7.0f, Ease::Step}, {delay, 7.0f, Ease::EaseOut}, {delay + length, 0}}};
        clip.tracks.push_back(std::move(track));
    }
    return clip;
}

}  // namespace

// The lambda builds a new cell on each call and keeps only the audio pointer, so the Audio must
// outlive the template.
Template CellTemplate(Audio* audio) {
    return [audio] {
        auto cell = std::make_unique<GameObject>(std::string("Square"));
        cell->tag = "Square";
        cell->AddComponent<HitBox>(Vector2{1, 1});
        auto& square = cell->AddComponent<LettrixGame::Square>();
        for (int layer = 0; layer < 3; ++layer) {
            GameObject& pictures = cell->CreateChild(layerNames[layer]);
            const auto kind = static_cast<Art::TileLayer>(layer);
            // The letters from а to я are 32 consecutive code units, so a picture's child index is
            // its letter minus а: в is 2. The letter ё lies outside that run and gets no picture.
            for (int k = 0; k < 32; ++k) pictures.AddChild(LetterPicture(static_cast<char16_t>(u'а' + k), kind));
            // Added last, so the blank takes index 32 of this layer and leaves the letters'
            // indices unchanged.
            if (layer == 2) pictures.AddChild(LetterPicture(u' ', kind, "Empty"));
        }
        GameObject& marker = cell->CreateChild(layerNames[3]);
        marker.AddComponent<SpriteRenderer>(Art::Marker());
        marker.SetActive(false);
        // An arrow sits at the edge the word came in by and points along the word; one for each
        // CellArrow from FromBelow on.
        const Vector2 edges[CellArrow::count] = {{0, -0.4f}, {-0.4f, 0}, {0, 0.4f}, {0.4f, 0}};
        // k picks the edge, the picture and the name alike, so the three must keep the same order:
        // bottom, left, top, right.
        for (int k = 0; k < CellArrow::count; ++k) {
            GameObject& arrow = cell->CreateChild(layerNames[4 + k]);
            arrow.transform.localPosition = {edges[k].x, edges[k].y, -0.05f};
            arrow.AddComponent<SpriteRenderer>(Art::Arrow(k)).sortingOrder = 3;
            arrow.SetActive(false);
        }
        GameObject& sounds = cell->CreateChild("Sounds");
        for (int k = 0; k < 3; ++k)
            LettrixGame::AddSound(sounds.CreateChild("Tap" + std::to_string(k)), audio, "tap" + std::to_string(k),
                                  0.6f);
        square.sounds = &sounds;
        auto& animator = cell->AddComponent<Animator>();
        for (int n = 0; n < 3; ++n) animator.AddClip(FallClip(n));
        return cell;
    };
}

Template KeyTemplate() {
    return [] {
        auto key = std::make_unique<GameObject>(std::string("Key"));
        key->AddComponent<SpriteRenderer>(Art::KeyShape());
        key->AddComponent<HitBox>(Vector2{0.92f, 0.92f});
        // The 32 labels share one name and lie in one place, so only the child index (letter minus
        // а) tells them apart.
        for (int k = 0; k < 32; ++k) {
            GameObject& letter = key->CreateChild("Letter");
            TextLabel& label =
                letter.AddComponent<TextLabel>(std::u16string(1, static_cast<char16_t>(u'а' + k)), 0.56f, Art::ink);
            label.style = FontStyle::Bold;
            label.boxSize = {0.9f, 0.9f};
            label.sortingOrder = 1;
            letter.transform.localPosition.z = -0.01f;
        }
        key->AddComponent<LettrixGame::LetterSquare>();
        return key;
    };
}

// Returns the templates in kind order, starting at BonusKind::first. Captions are looked up by
// kind, so the order of texts must follow the BonusKind values.
std::vector<Template> BonusTemplates(Audio* audio) {
    const std::u16string texts[BonusKind::count] = {u"−3", u"−2", u"−1", u"+1", u"+2", u"+3", u"×2"};
    std::vector<Template> templates;
    for (int kind = BonusKind::first; kind <= BonusKind::last; ++kind) {
        // The caption is copied into the lambda because texts is gone once the function returns.
        templates.push_back([audio, kind, text = texts[kind]] {
            auto badge = std::make_unique<GameObject>(std::string("Bonus"));
            badge->transform.localPosition.z = 0.1f;  // behind a letter tile, in front once used
            badge->transform.localScale = {0, 0};     // until its appearing clip runs
            badge->AddComponent<SpriteRenderer>(Art::BonusBadge(kind));
            GameObject& caption = badge->CreateChild("Text");
            const bool isDouble = kind == BonusKind::DoubleWord;
            caption.transform.localPosition = {0, isDouble ? -0.03f : 0.0f, -0.01f};
            TextLabel& label =
                caption.AddComponent<TextLabel>(text, isDouble ? 0.26f : 0.32f, isDouble ? Art::ink : Art::white);
            label.style = FontStyle::Bold;
            label.boxSize = {0.7f, 0.5f};
            label.sortingOrder = 1;
            LettrixGame::AddSound(*badge, audio, "bonus", 0.6f);
            auto& animator = badge->AddComponent<Animator>();
            for (int n = 0; n < 2; ++n) {
                // For n = 1 the badge stays at zero until 0.65 s, overshoots to 1.2 at 0.87 s and
                // settles at 1 after 1 s; n = 0 runs 0.1 s earlier.
                const float delay = 0.55f + 0.1f * static_cast<float>(n);
                animator.AddClip(Clip("NewBonus" + std::to_string(n), delay + 0.35f,
                                      {{"",
                                        AnimatedProperty::Scale,
                                        {{0, 0, Ease::Step},
                                         {delay, 0, Ease::EaseOut},
                                         {delay + 0.22f, 1.2f, Ease::EaseInOut},
                                         {delay + 0.35f, 1}}}}));
            }
            // Swells to 1.3 in the first 0.1 s, then shrinks to nothing by 0.35 s. The clip only
            // scales the badge; it does not deactivate or remove it.
            animator.AddClip(Clip(
                "Vanish", 0.35f,
                {{"", AnimatedProperty::Scale, {{0, 1, Ease::EaseOut}, {0.1f, 1.3f, Ease::EaseInOut}, {0.35f, 0}}}}));
            badge->AddComponent<LettrixGame::Bonus>();
            return badge;
        });
    }
    return templates;
}

}  // namespace LettrixScreens
