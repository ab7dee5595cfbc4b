// The editor's screen in the menu's world units: the square window in the upper half with the
// photo behind it (whatever of the photo lies outside is covered by the paper around the
// window), then the zoom and turn controls, the choice of a photo, the save and the way back.
#include "content/screens/AvatarEditorScreen.h"

#include "content/screens/AvatarEditor.h"

#include "content/screens/PhotoChooser.h"
#include "content/screens/PhotoPicker.h"
#include "content/screens/RealAvatarEditor.h"
#include "content/screens/ScreenParts.h"

#include "game/GameArt.h"

#include "platform/Camera.h"
#include "platform/HitBox.h"
#include "platform/SpriteRenderer.h"

namespace LettrixScreens {

using namespace Platform;
namespace Art = LettrixGame::Art;

namespace {

constexpr Vector2 windowSize{5, 5};
constexpr Vector3 windowAt{0, 1.3f, 0};

void AddSolid(GameObject& parent, std::string name, Vector3 at, Vector2 size, Color color) {
    GameObject& object = parent.CreateChild(std::move(name));
    object.transform.localPosition = at;
    SpriteRenderer& look = object.AddComponent<SpriteRenderer>();
    look.size = size;
    look.color = color;
}

// Paper all around the window hides the photo outside it; a thin frame marks the edge.
void AddWindowSurround(GameObject& window) {
    const float w = windowSize.x, h = windowSize.y, far = 20;
    AddSolid(window, "MaskTop", {0, h / 2 + far / 2, -0.5f}, {2 * far, far}, Art::paper);
    AddSolid(window, "MaskBottom", {0, -h / 2 - far / 2, -0.5f}, {2 * far, far}, Art::paper);
    AddSolid(window, "MaskLeft", {-w / 2 - far / 2, 0, -0.5f}, {far, h}, Art::paper);
    AddSolid(window, "MaskRight", {w / 2 + far / 2, 0, -0.5f}, {far, h}, Art::paper);
    // The frame lies across the edge, so no rounding of the photo's edge shows as a seam.
    const float line = 0.06f;
    AddSolid(window, "FrameTop", {0, h / 2, -0.6f}, {w + line, line}, Art::ink);
    AddSolid(window, "FrameBottom", {0, -h / 2, -0.6f}, {w + line, line}, Art::ink);
    AddSolid(window, "FrameLeft", {-w / 2, 0, -0.6f}, {line, h + line}, Art::ink);
    AddSolid(window, "FrameRight", {w / 2, 0, -0.6f}, {line, h + line}, Art::ink);
}

GameObject& AddMainCamera(World& world) {
    GameObject& cameraObject = world.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform.localPosition = {0, 0, -15};
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.halfHeight = 5.45f;
    camera.backgroundColor = Art::paper;
    return cameraObject;
}

GameObject& AddControls(GameObject& root, std::u16string title) {
    GameObject& controls = root.CreateChild("Controls");
    controls.transform.localPosition.z = -1;
    AddLabel(controls, "Title", std::move(title), 0.5f, {0, 4.85f, 0}, {5.6f, 0.7f}, Art::ink, true);
    AddLabel(controls, "Hint", u"Выберите фото или перетащите файл в окно", 0.22f, {0, 4.25f, 0}, {5.8f, 0.4f},
             Art::tealDark);
    return controls;
}

void OpenScreen(World& world, const char* screen) {
    world.SendMessage("Client", "LoadLevel", std::any(std::string(screen)));
}

}  // namespace

void BuildRealAvatarEditor(World& world) {
    AddMainCamera(world);
    GameObject& root = world.CreateObject("AvatarEditorScreen");
    GameObject& pickerObject = world.CreateObject(imagePickerObject);
    PhotoPicker& picker = pickerObject.AddComponent<PhotoPicker>();
    GameObject& controls = AddControls(root, u"Фото профиля");

    GameObject& window = root.CreateChild("Window");
    window.transform.localPosition = windowAt;
    window.AddComponent<HitBox>(windowSize);
    GameObject& photo = window.CreateChild("Avatar");
    photo.layer = avatarPhotoLayer;
    SpriteRenderer& photoLook = photo.AddComponent<SpriteRenderer>();
    photoLook.size = windowSize;
    photoLook.color = Art::grey;  // until there is a photo: a grey square
    AddWindowSurround(window);

    GameObject& avatarCamera = window.CreateChild("AvatarCamera");
    avatarCamera.transform.localPosition = {0, 0, -15};
    Camera& ava256 = avatarCamera.AddComponent<Camera>();
    ava256.halfHeight = windowSize.y / 2;
    ava256.target = MakeRenderTarget(avatarSide, avatarSide);
    ava256.cullingMask = 1u << avatarPhotoLayer;
    ava256.backgroundColor = Art::white;

    GameObject& editorObject = world.CreateObject(avatarEditorScreen);
    RealAvatarEditor& editor = editorObject.AddComponent<RealAvatarEditor>();
    editor.avatarTransform = &photo;
    editor.windowTransform = &window;
    editor.ava256 = &ava256;
    editor.windowSize = windowSize;
    editor.picker = &picker;
    window.AddComponent<PhotoDrag>().editor = &editor;

    RealAvatarEditor* e = &editor;
    picker.messageLabel =
        &AddLabel(controls, "PhotoMessage", u"", 0.24f, {0, -1.6f, 0}, {5.8f, 0.4f}, Art::coralText, true);
    const float row1 = -2.35f, row2 = -3.3f, row3 = -4.25f;
    AddButton(
        controls, "ZoomOut", u"Меньше", {-2.25f, row1, 0}, {1.4f, 0.7f}, [e] { e->ScaleImage(0.8f); }, 0.24f);
    AddButton(
        controls, "ZoomIn", u"Больше", {-0.75f, row1, 0}, {1.4f, 0.7f}, [e] { e->ScaleImage(1.25f); }, 0.24f);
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

    picker.chooser = &BuildPhotoChooser(world, root, picker).Owner();
}

void BuildAvatarCropEditor(World& world) {
    GameObject& cameraObject = AddMainCamera(world);
    GameObject& root = world.CreateObject("AvatarCropScreen");
    GameObject& pickerObject = world.CreateObject(imagePickerObject);
    PhotoPicker& picker = pickerObject.AddComponent<PhotoPicker>();
    GameObject& controls = AddControls(root, u"Кадрирование");

    // The frame: its corners, and the paper around it.
    GameObject& frame = root.CreateChild("Frame");
    frame.transform.localPosition = windowAt;
    AddWindowSurround(frame);
    GameObject& bottomLeft = root.CreateChild("BottomLeftPoint");
    bottomLeft.transform.localPosition = {windowAt.x - windowSize.x / 2, windowAt.y - windowSize.y / 2, 0};
    GameObject& topRight = root.CreateChild("TopRightPoint");
    topRight.transform.localPosition = {windowAt.x + windowSize.x / 2, windowAt.y + windowSize.y / 2, 0};
    GameObject& pivot = root.CreateChild("Pivot");
    GameObject& plane = pivot.CreateChild("AvatarPlane");
    SpriteRenderer& planeLook = plane.AddComponent<SpriteRenderer>();
    planeLook.size = {1, 1};
    planeLook.color = Art::grey;  // until there is a photo
    plane.transform.localScale = {6, 6};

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
    touch.parentObject = &pivot;
    touch.avatarPlane = &plane;
    touch.bottomLeftPoint = &bottomLeft;
    touch.topRightPoint = &topRight;

    AvatarEditor* e = &editor;
    TouchControl* t = &touch;
    const float row1 = -1.95f;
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

void RegisterAvatarEditorScreens(World& world) {
    world.RegisterScene(avatarEditorScreen, BuildRealAvatarEditor);
    world.RegisterScene(avatarCropScreen, BuildAvatarCropEditor);
}

}  // namespace LettrixScreens
