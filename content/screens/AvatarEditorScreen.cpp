// The editor's screen in the menu's world units: the square window in the upper half with the
// photo behind it (whatever of the photo lies outside is covered by the paper around the
// window), then the zoom and turn controls, the choice of a photo, the save and the way back.
#include "content/screens/AvatarEditorScreen.h"

#include "content/screens/AvatarEditor.h"

#include "content/screens/PhotoChooser.h"
#include "content/screens/PhotoPicker.h"
#include "content/screens/RealAvatarEditor.h"
#include "content/screens/SampleAvatar.h"
#include "content/screens/ScreenParts.h"

#include "game/GameArt.h"

#include "engine/ContentFiles.h"

#include "platform/Camera.h"
#include "platform/ClosedByBack.h"
#include "platform/HitBox.h"
#include "platform/ImageCodecs.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"

namespace LettrixScreens {

using namespace Platform;
namespace Art = LettrixGame::Art;

namespace {

// Builds three scenes: the photo editor, the crop editor and the figure builder. Each builder
// creates its objects in the given World, adds the components, links them by plain pointers and
// then gives the buttons lambdas that call them, so the components must live as long as the
// buttons. The photo editor and the figure builder also have a second camera that draws one layer
// into a square render target, apart from what the main camera shows. Depth does the masking:
// smaller z is nearer the cameras, so photo, paper, frame and controls stand in that order.
// RegisterAvatarEditorScreens ties the builders to the scene names that the buttons ask for.
constexpr Vector2 windowSize{5, 5};
constexpr Vector3 windowAt{0, 1.3f, 0};

// No sprite is set here, just a size and a colour. The position is relative to the parent, so the
// masks and frame lines follow the window they are added to.
void AddSolid(GameObject& parent, std::string name, Vector3 at, Vector2 size, Color color) {
    GameObject& object = parent.CreateChild(std::move(name));
    object.transform.localPosition = at;
    SpriteRenderer& look = object.AddComponent<SpriteRenderer>();
    look.size = size;
    look.color = color;
}

// Paper all around the window hides the photo outside it; a thin frame marks the edge.
void AddWindowSurround(GameObject& window) {
    // `far` is how deep each strip of paper is. The top one is centred at 2.5 + 10 = 12.5 and so
    // runs from the window's edge at 2.5 up to 22.5.
    const float w = windowSize.x, h = windowSize.y, far = 20;
    AddSolid(window, "MaskTop", {0, h / 2 + far / 2, -0.5f}, {2 * far, far}, Art::paper);
    AddSolid(window, "MaskBottom", {0, -h / 2 - far / 2, -0.5f}, {2 * far, far}, Art::paper);
    // The side strips are just as high as the window, because the top and bottom ones, 40 wide,
    // already cover the corners. At z -0.5 they are in front of the photo, which is at 0.
    AddSolid(window, "MaskLeft", {-w / 2 - far / 2, 0, -0.5f}, {far, h}, Art::paper);
    AddSolid(window, "MaskRight", {w / 2 + far / 2, 0, -0.5f}, {far, h}, Art::paper);
    // The frame lies across the edge, so no rounding of the photo's edge shows as a seam.
    const float line = 0.06f;
    // The extra `line` in the length closes the corners: bars 5.06 long end at 2.53, the outer
    // edge of the bars they meet. At z -0.6 they lie over the paper.
    AddSolid(window, "FrameTop", {0, h / 2, -0.6f}, {w + line, line}, Art::ink);
    AddSolid(window, "FrameBottom", {0, -h / 2, -0.6f}, {w + line, line}, Art::ink);
    AddSolid(window, "FrameLeft", {-w / 2, 0, -0.6f}, {line, h + line}, Art::ink);
    AddSolid(window, "FrameRight", {w / 2, 0, -0.6f}, {line, h + line}, Art::ink);
}

// Shared by the three screens. The object is returned because the crop editor attaches its own
// components to it.
GameObject& AddMainCamera(World& world) {
    GameObject& cameraObject = world.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform.localPosition = {0, 0, -15};
    Camera& camera = cameraObject.AddComponent<Camera>();
    // Half of the visible height, so y runs from -5.45 to 5.45; the rows of controls in the
    // builders are placed to fit within that.
    camera.halfHeight = 5.45f;
    // The same colour as the masks, so their outer edges cannot be seen.
    camera.backgroundColor = Art::paper;
    return cameraObject;
}

GameObject& AddControls(GameObject& root, std::u16string title) {
    GameObject& controls = root.CreateChild("Controls");
    // Nearer to the camera than the paper at -0.5 and the frame at -0.6; otherwise the masks would
    // hide the labels and buttons. Children placed at z 0 inherit this depth.
    controls.transform.localPosition.z = -1;
    AddLabel(controls, "Title", std::move(title), 0.5f, {0, 4.85f, 0}, {5.6f, 0.7f}, Art::ink, true);
    AddLabel(controls, "Hint", u"Выберите фото или перетащите файл в окно", 0.22f, {0, 4.25f, 0}, {5.8f, 0.4f},
             Art::tealDark);
    return controls;
}

// The builder's pictures, content/avatars/NAME_0.png and on while there are more.
std::vector<Sprite> LayerPictures(const std::string& name, float pixelsPerUnit) {
    std::vector<Sprite> pictures;
    // Has no upper bound: the first missing number ends it, so a gap in the numbering hides the
    // files after it. The result is empty when number 0 is missing.
    for (int k = 0;; ++k) {
        const std::filesystem::path file =
            LettrixGame::ContentPath("avatars/" + name + "_" + std::to_string(k) + ".png");
        if (!std::filesystem::exists(file)) break;
        std::optional<PixelImage> picture = LoadImageFile(file);
        // An unreadable file ends the list too, but with a warning, and the pictures read before
        // it are kept. Skipping it instead would shift the index of the later ones.
        if (!picture) {
            Log::Warning("The picture " + file.string() + " cannot be read");
            break;
        }
        pictures.push_back(Sprite::Whole(std::make_shared<Texture>(std::move(*picture)), pixelsPerUnit));
    }
    return pictures;
}

// The Back key leaves a picture screen for the menu, once no window of it is open.
void BackToMenu(World& world, GameObject& screenRoot) {
    // The handler runs long after this function has returned, so it holds a copy of a pointer to
    // the world, which must outlive the screen.
    World* w = &world;
    screenRoot.AddComponent<ClosedByBack>().close = [w] { w->SendMessage("Client", "LoadMenuThenOnline"); };
}

void OpenScreen(World& world, const char* screen) {
    // std::any keeps the exact type it is given, so the name is wrapped as a std::string; a bare
    // const char* would be a different type to whoever unpacks it.
    world.SendMessage("Client", "LoadLevel", std::any(std::string(screen)));
}

}  // namespace

void BuildRealAvatarEditor(World& world) {
    AddMainCamera(world);
    GameObject& root = world.CreateObject("AvatarEditorScreen");
    BackToMenu(world, root);
    GameObject& pickerObject = world.CreateObject(imagePickerObject);
    // Made before the editor and the chooser, since both are given this picker.
    PhotoPicker& picker = pickerObject.AddComponent<PhotoPicker>();
    GameObject& controls = AddControls(root, u"Фото профиля");

    GameObject& window = root.CreateChild("Window");
    window.transform.localPosition = windowAt;
    window.AddComponent<HitBox>(windowSize);
    GameObject& photo = window.CreateChild("Avatar");
    // Puts the photo on a layer of its own, which lets the second camera draw it without the
    // masks, frame and controls. The main camera's picture is cut by the paper instead.
    photo.layer = avatarPhotoLayer;
    SpriteRenderer& photoLook = photo.AddComponent<SpriteRenderer>();
    photoLook.size = windowSize;
    photoLook.color = Art::grey;  // until there is a photo: a grey square
    AddWindowSurround(window);

    // A child of the window, so its view stays centred on the window wherever windowAt puts it.
    GameObject& avatarCamera = window.CreateChild("AvatarCamera");
    avatarCamera.transform.localPosition = {0, 0, -15};
    Camera& ava256 = avatarCamera.AddComponent<Camera>();
    // Half of 5 is 2.5 and the target is square, so this camera sees exactly the window's 5 by 5
    // units. If windowSize stopped being square, the picture and the window would no longer match.
    ava256.halfHeight = windowSize.y / 2;
    ava256.target = MakeRenderTarget(avatarSide, avatarSide);
    ava256.cullingMask = 1u << avatarPhotoLayer;
    // Where the photo leaves part of the window bare, the rendered picture is white, not the paper
    // colour seen on screen.
    ava256.backgroundColor = Art::white;

    GameObject& editorObject = world.CreateObject(avatarEditorScreen);
    RealAvatarEditor& editor = editorObject.AddComponent<RealAvatarEditor>();
    // The editor finds its objects through these pointers alone, so they are filled in here while
    // the scene is being built.
    editor.avatarTransform = &photo;
    editor.windowTransform = &window;
    editor.ava256 = &ava256;
    editor.windowSize = windowSize;
    editor.picker = &picker;
    window.AddComponent<PhotoDrag>().editor = &editor;

    // The lambdas below copy this pointer and stay valid after the builder returns, as long as the
    // component exists.
    RealAvatarEditor* e = &editor;
    picker.messageLabel =
        &AddLabel(controls, "PhotoMessage", u"", 0.24f, {0, -1.6f, 0}, {5.8f, 0.4f}, Art::coralText, true);
    const float row1 = -2.35f, row2 = -3.3f, row3 = -4.25f;
    // 0.8 and 1.25 multiply to 1, so as scale factors one step out undoes one step in.
    AddButton(
        controls, "ZoomOut", u"Меньше", {-2.25f, row1, 0}, {1.4f, 0.7f}, [e] { e->ScaleImage(0.8f); }, 0.24f);
    AddButton(
        controls, "ZoomIn", u"Больше", {-0.75f, row1, 0}, {1.4f, 0.7f}, [e] { e->ScaleImage(1.25f); }, 0.24f);
    // Left is +90 and right is -90, the same signs as in AvatarEditor::rotate, where clockwise is
    // negative.
    AddButton(
        controls, "RotateLeft", u"Влево", {0.75f, row1, 0}, {1.4f, 0.7f}, [e] { e->RotateImage(90); }, 0.24f);
    AddButton(
        controls, "RotateRight", u"Вправо", {2.25f, row1, 0}, {1.4f, 0.7f}, [e] { e->RotateImage(-90); }, 0.24f);
    AddButton(
        controls, "ChoosePhoto", u"Выбрать фото", {-1.5f, row2, 0}, {2.9f, 0.75f}, [e] { e->OG(); }, 0.28f);
    AddButton(
        controls, "Save", u"Сохранить", {1.5f, row2, 0}, {2.9f, 0.75f}, [e] { e->SaveImage(); }, 0.28f);
    AddButton(
        controls, "Back", u"Назад", {-1.5f, row3, 0}, {2.9f, 0.75f}, [e] { e->LoadOnlineMenu(); }, 0.28f);
    World* w = &world;
    AddButton(
        controls, "OpenCropEditor", u"Кадр", {0.75f, row3, 0}, {1.4f, 0.75f}, [w] { OpenScreen(*w, avatarCropScreen); },
        0.26f);
    AddButton(
        controls, "OpenSampleAvatar", u"Фигура", {2.25f, row3, 0}, {1.4f, 0.75f},
        [w] { OpenScreen(*w, sampleAvatarScreen); }, 0.26f);

    // The picker and the chooser refer to each other: the chooser is built with the picker, and
    // only then can the picker be given the chooser's object.
    picker.chooser = &BuildPhotoChooser(world, root, picker).Owner();
}

void BuildAvatarCropEditor(World& world) {
    GameObject& cameraObject = AddMainCamera(world);
    GameObject& root = world.CreateObject("AvatarCropScreen");
    BackToMenu(world, root);
    GameObject& pickerObject = world.CreateObject(imagePickerObject);
    PhotoPicker& picker = pickerObject.AddComponent<PhotoPicker>();
    GameObject& controls = AddControls(root, u"Кадрирование");

    // The frame: its corners, and the paper around it.
    GameObject& frame = root.CreateChild("Frame");
    frame.transform.localPosition = windowAt;
    AddWindowSurround(frame);
    GameObject& bottomLeft = root.CreateChild("BottomLeftPoint");
    // The corners are children of the root, not of the frame, so windowAt is added by hand: they
    // come to (-2.5, -1.2) and (2.5, 3.8). The cut and the covering use these points, while the
    // drawn frame comes from windowSize, so the two must agree.
    bottomLeft.transform.localPosition = {windowAt.x - windowSize.x / 2, windowAt.y - windowSize.y / 2, 0};
    GameObject& topRight = root.CreateChild("TopRightPoint");
    topRight.transform.localPosition = {windowAt.x + windowSize.x / 2, windowAt.y + windowSize.y / 2, 0};
    // Left at the root's origin here; AvatarEditor::Start moves it to the middle of the two
    // corners, and the plane goes with it as its child.
    GameObject& pivot = root.CreateChild("Pivot");
    GameObject& plane = pivot.CreateChild("AvatarPlane");
    SpriteRenderer& planeLook = plane.AddComponent<SpriteRenderer>();
    // Must be 1 by 1, since the plane's size in the world is carried by its scale alone.
    planeLook.size = {1, 1};
    planeLook.color = Art::grey;  // until there is a photo
    // The same 6 as the editor's default minimum sides, so the grey placeholder already covers the
    // 5 by 5 frame with 0.5 to spare on each side.
    plane.transform.localScale = {6, 6};

    // Under the controls, so the preview lies in front of the paper that masks the photo.
    GameObject& result = controls.CreateChild("ResultAvatarPlane");
    result.transform.localPosition = {-1.95f, -3.45f, 0};
    SpriteRenderer& resultLook = result.AddComponent<SpriteRenderer>();
    resultLook.size = {1.7f, 1.7f};
    resultLook.color = Art::cream;

    AvatarEditor& editor = cameraObject.AddComponent<AvatarEditor>();
    editor.AvatarPlane = &plane;
    editor.ResultAvatarPlane = &result;
    editor.BottomLeftPoint = &bottomLeft;
    editor.TopRightPoint = &topRight;
    editor.pivot = &pivot;
    editor.picker = &picker;
    TouchControl& touch = cameraObject.AddComponent<TouchControl>();
    // The pivot is already the plane's parent, so TouchControl::Start has no need to move the
    // plane to another one. Both components must get the same plane and corners, or dragging and
    // cutting would work on different things.
    touch.parentObject = &pivot;
    touch.avatarPlane = &plane;
    touch.bottomLeftPoint = &bottomLeft;
    touch.topRightPoint = &topRight;

    AvatarEditor* e = &editor;
    TouchControl* t = &touch;
    const float row1 = -1.95f;
    // These buttons change the scale only; the position is put right by the next
    // TouchControl::Update, which keeps the frame covered.
    AddButton(
        controls, "ZoomOut", u"Меньше", {-2.25f, row1, 0}, {1.4f, 0.7f}, [t] { t->downSize(); }, 0.24f);
    AddButton(
        controls, "ZoomIn", u"Больше", {-0.75f, row1, 0}, {1.4f, 0.7f}, [t] { t->upSize(); }, 0.24f);
    AddButton(
        controls, "RotateLeft", u"Влево", {0.75f, row1, 0}, {1.4f, 0.7f}, [e] { e->rotate(false); }, 0.24f);
    AddButton(
        controls, "RotateRight", u"Вправо", {2.25f, row1, 0}, {1.4f, 0.7f}, [e] { e->rotate(true); }, 0.24f);
    AddButton(
        controls, "ChoosePhoto", u"Выбрать фото", {1.05f, -2.85f, 0}, {3.7f, 0.7f}, [e] { e->OG(); }, 0.26f);
    // Preview and Save run the same cut and both refresh the small picture; the flag decides
    // whether it is also saved and uploaded.
    AddButton(
        controls, "Preview", u"Просмотр", {1.05f, -3.7f, 0}, {3.7f, 0.7f},
        [e] { e->copySelectedPixelsToNewTexture(false); }, 0.26f);
    AddButton(
        controls, "Save", u"Сохранить", {1.05f, -4.55f, 0}, {3.7f, 0.7f},
        [e] { e->copySelectedPixelsToNewTexture(true); }, 0.26f);
    AddButton(
        controls, "Back", u"Назад", {-1.95f, -4.8f, 0}, {1.9f, 0.6f}, [e] { e->LoadOnlineMenu(); }, 0.24f);
    picker.messageLabel =
        &AddLabel(controls, "PhotoMessage", u"", 0.24f, {0, -1.3f, 0}, {5.8f, 0.4f}, Art::coralText, true);

    picker.chooser = &BuildPhotoChooser(world, root, picker).Owner();
}

void BuildSampleAvatar(World& world) {
    AddMainCamera(world);
    GameObject& root = world.CreateObject("SampleAvatarScreen");
    BackToMenu(world, root);
    GameObject& controls = root.CreateChild("Controls");
    controls.transform.localPosition.z = -1;
    AddLabel(controls, "Title", u"Своя фигура", 0.5f, {0, 4.85f, 0}, {5.6f, 0.7f}, Art::ink, true);

    // The figure, 256 pixels across 4 units, on the avatar view's layer only.
    constexpr float figureSide = 4;
    constexpr Vector3 figureAt{0, 2.1f, 0};
    // The layer pictures and the render target have the same density, avatarSide pixels over 4
    // units, so a picture at this scale is drawn pixel for pixel.
    constexpr float pixelsPerUnit = avatarSide / figureSide;
    GameObject& figure = root.CreateChild("Figure");
    figure.transform.localPosition = figureAt;
    SampleAvatar& builder = root.AddComponent<SampleAvatar>();
    SpriteRenderer* layers[4] = {};
    const char* names[4] = {"Body", "Clothes", "Face", "Hair"};  // back to front
    for (int k = 0; k < 4; ++k) {
        GameObject& layer = figure.CreateChild(names[k]);
        layer.layer = avatarPhotoLayer;
        // Each layer is 0.01 nearer to the camera than the one before, from Body at 0 to Hair at
        // -0.03; at equal depth nothing here would settle which covers which.
        layer.transform.localPosition.z = -0.01f * static_cast<float>(k);
        layers[k] = &layer.AddComponent<SpriteRenderer>();
    }
    // The indices follow the back-to-front order of `names`, not the order of the button rows
    // further down. Changing `names` means changing these four lines as well.
    builder.cbody = layers[0];
    builder.ckit = layers[1];
    builder.cface = layers[2];
    builder.chair = layers[3];
    // A list may come back empty when its files are absent, so the figure code cannot count on a
    // picture for each part.
    builder.body = LayerPictures("body", pixelsPerUnit);
    builder.face = LayerPictures("face", pixelsPerUnit);
    builder.hair = LayerPictures("hair", pixelsPerUnit);
    builder.clothes = LayerPictures("clothes", pixelsPerUnit);
    builder.background = {Color::Hex(0xF6BD60), Color::Hex(0x8ECAE6), Color::Hex(0xCDE7B0),
                          Color::Hex(0xF4A6A6), Color::Hex(0xD7C6F2), Color::Hex(0xFFF8EC)};
    // Centred on the figure as its child; a half height of 2 takes in the figure's 4 units
    // exactly, and the mask leaves everything on other layers out of the target.
    GameObject& view = figure.CreateChild("Camera");
    view.transform.localPosition = {0, 0, -15};
    Camera& camAvatar = view.AddComponent<Camera>();
    camAvatar.halfHeight = figureSide / 2;
    camAvatar.target = MakeRenderTarget(avatarSide, avatarSide);
    camAvatar.cullingMask = 1u << avatarPhotoLayer;

    SampleAvatar* b = &builder;
    // Each row joins a label to the methods for its left and right arrows, so one loop can build
    // all the buttons. rowNames gives the object names and must keep the same order.
    const std::pair<const char16_t*, std::pair<void (SampleAvatar::*)(), void (SampleAvatar::*)()>> rows[4] = {
        {u"Тело", {&SampleAvatar::BodyLeft, &SampleAvatar::BodyRight}},
        {u"Лицо", {&SampleAvatar::FaceLeft, &SampleAvatar::FaceRight}},
        {u"Причёска", {&SampleAvatar::HairLeft, &SampleAvatar::HairRight}},
        {u"Одежда", {&SampleAvatar::ClothesLeft, &SampleAvatar::ClothesRight}},
    };
    const char* rowNames[4] = {"Body", "Face", "Hair", "Clothes"};
    for (int k = 0; k < 4; ++k) {
        // The rows stand 0.8 apart, at -0.45, -1.25, -2.05 and -2.85, which leaves room for the
        // buttons at -3.75.
        const float y = -0.45f - 0.8f * static_cast<float>(k);
        const auto [left, right] = rows[k].second;
        // The init capture copies the member pointer into the lambda: a structured binding cannot
        // be captured by name before C++20, and a reference would dangle once the loop step ends.
        AddButton(
            controls, std::string(rowNames[k]) + "Left", u"<", {-2.3f, y, 0}, {1.0f, 0.65f},
            [b, left = left] { (b->*left)(); }, 0.36f);
        AddLabel(controls, std::string(rowNames[k]) + "Name", rows[k].first, 0.3f, {0, y, 0}, {3, 0.5f}, Art::ink,
                 true);
        AddButton(
            controls, std::string(rowNames[k]) + "Right", u">", {2.3f, y, 0}, {1.0f, 0.65f},
            [b, right = right] { (b->*right)(); }, 0.36f);
    }
    AddButton(
        controls, "Randomize", u"Случайно", {-1.5f, -3.75f, 0}, {2.9f, 0.7f}, [b] { b->RandomizeCharacter(); }, 0.28f);
    AddButton(
        controls, "Save", u"Сохранить", {1.5f, -3.75f, 0}, {2.9f, 0.7f}, [b] { b->SaveAvatar(); }, 0.28f);
    World* w = &world;
    AddButton(
        controls, "Back", u"Назад", {-1.5f, -4.65f, 0}, {2.9f, 0.7f},
        [w] { w->SendMessage("Client", "LoadMenuThenOnline"); }, 0.28f);
    GameObject& result = controls.CreateChild("ResultImage");
    // With a size of 0.8 the picture spans x 1.0 to 1.8 and y -5.05 to -4.25: right of the Back
    // button, below Save and still inside the camera's view.
    result.transform.localPosition = {1.0f, -5.05f, 0};  // the pivot is the picture's lower-left corner
    builder.resultImage = &result.AddComponent<SpriteRenderer>();
    builder.resultImage->size = {0.8f, 0.8f};
    builder.resultImage->color = Color::Hex(0xFFFFFF, 0);
}

// Must run before one of these scenes is loaded by name; the constants used here are the same ones
// the photo editor passes to OpenScreen.
void RegisterAvatarEditorScreens(World& world) {
    world.RegisterScene(avatarEditorScreen, BuildRealAvatarEditor);
    world.RegisterScene(avatarCropScreen, BuildAvatarCropEditor);
    world.RegisterScene(sampleAvatarScreen, BuildSampleAvatar);
}

}  // namespace LettrixScreens
