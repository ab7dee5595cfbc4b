// The object model without drawing: lifecycle order, messages, destroys, scenes and kept objects.
#include "platform/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Platform;

namespace {

using Journal = std::vector<std::string>;

// Writes each lifecycle call as "name:Call" into a shared journal.
class Recorder : public Component {
public:
    // Keeps a reference to the journal, so the tests declare it before the World: locals die in
    // reverse order, and a call made during the world's teardown still has a journal to write to.
    Recorder(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* call) { journal_.push_back(name_ + ":" + call); }
    Journal& journal_;
    std::string name_;
};

// Runs one whole frame at time now, then moves now on by a thirtieth of a second. The caller keeps
// now between calls, so the first frame is at 0 and time never runs backwards. Destroys and scene
// changes requested earlier take effect within this call, after the updates.
void RunFrame(World& world, double& now) {
    world.BeginFrame(Seconds(now));
    world.Advance();
    world.EndFrame();
    now += 1.0 / 30;
}

// Awake and OnEnable come from AddComponent itself, while Start waits for the first frame and runs
// once, just before the first Update.
TEST(World, CallsTheLifecycleInTheUsualOrder) {
    Journal journal;
    double now = 0;
    {
        World world;
        GameObject& object = world.CreateObject("A");
        object.AddComponent<Recorder>(journal, "a");
        EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable"}));
        RunFrame(world, now);
        RunFrame(world, now);
        EXPECT_EQ(journal, (Journal{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:Update"}));
        journal.clear();
        // Both SetActive calls notify the component directly, without waiting for a frame, so the
        // frame between them leaves no entry.
        object.SetActive(false);
        RunFrame(world, now);
        object.SetActive(true);
        EXPECT_EQ(journal, (Journal{"a:OnDisable", "a:OnEnable"}));  // no Update while inactive, no second Awake
        journal.clear();
        world.Destroy(object);
        EXPECT_TRUE(journal.empty());  // deferred to the end of the frame
        // The object is still alive for this frame's Update and goes only afterwards, with
        // OnDisable before OnDestroy.
        RunFrame(world, now);
        EXPECT_EQ(journal, (Journal{"a:Update", "a:OnDisable", "a:OnDestroy"}));
        EXPECT_EQ(world.Find("A"), nullptr);
    }
}

// The order is that in which components were added, not that of the objects: the parent is created
// before the child, but the child gets its component first and so updates first.
TEST(World, UpdatesInCreationOrderWhateverTheTree) {
    Journal journal;
    double now = 0;
    World world;
    GameObject& parent = world.CreateObject("Parent");
    GameObject& child = parent.CreateChild("Child");
    child.AddComponent<Recorder>(journal, "first");
    parent.AddComponent<Recorder>(journal, "second");
    world.CreateObject("Other").AddComponent<Recorder>(journal, "third");
    journal.clear();
    RunFrame(world, now);
    // The first frame also logs the Start calls; dropping it leaves a frame of updates alone to
    // compare.
    journal.clear();
    RunFrame(world, now);
    EXPECT_EQ(journal, (Journal{"first:Update", "second:Update", "third:Update"}));
}

// Builds the object outside any world and switches it off before adding the component, so neither
// AddComponent nor entering the world may wake it. Awake then comes straight from SetActive, with
// no frame run.
TEST(World, InactiveObjectWakesOnlyWhenActivated) {
    Journal journal;
    World world;
    auto built = std::make_unique<GameObject>("Hidden");
    built->SetActive(false);
    built->AddComponent<Recorder>(journal, "h");
    // The builder hands over its only pointer, so it can be run just once.
    world.Instantiate([&] { return std::move(built); });
    EXPECT_TRUE(journal.empty());
    world.Find("Hidden")->SetActive(true);
    EXPECT_EQ(journal, (Journal{"h:Awake", "h:OnEnable"}));
}

class Counter : public Component {
public:
    // Copies the whole component, total included. Recorder has no such override, which is why a
    // cloned object lacks it.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Counter>(*this); }
    int total = 0;
    void Awake() override {
        // The operation is bound to this instance through the captured pointer, so each counter
        // must register its own in its own Awake. The argument must be exactly an int, or any_cast
        // throws.
        RegisterOperation("Add", [this](const std::any& amount) { total += std::any_cast<int>(amount); });
    }
};

// A total of 3 shows that only the first message arrived and that the two without a target neither
// threw nor changed anything.
TEST(World, SendMessageRunsTheNamedOperationAndIgnoresWhatIsMissing) {
    World world;
    Counter& counter = world.CreateObject("Score").AddComponent<Counter>();
    world.SendMessage("Score", "Add", 3);
    world.SendMessage("Score", "Subtract", 1);  // no such operation
    world.SendMessage("Nobody", "Add", 5);      // no such object
    EXPECT_EQ(counter.total, 3);
}

// A bare name matches at any depth, and a path without a leading slash may begin at any object, so
// Panel/OK is found below Canvas. Kept objects are searched as well, and a child index past the
// end gives null.
TEST(World, FindsByNameAndByPathInTheSceneAndTheKeptObjects) {
    World world;
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.CreateChild("Panel").CreateChild("OK");
    GameObject& kept = world.CreateObject("Client");
    world.KeepOnLoad(kept);
    EXPECT_EQ(world.Find("OK"), canvas.Child(0)->Child(0));
    EXPECT_EQ(world.Find("Canvas/Panel/OK"), canvas.Child(0)->Child(0));
    EXPECT_EQ(world.Find("Panel/OK"), canvas.Child(0)->Child(0));
    EXPECT_EQ(world.Find("/Canvas/Panel/OK"), canvas.Child(0)->Child(0));
    EXPECT_EQ(world.Find("/Panel/OK"), nullptr);  // a leading slash starts at a root
    EXPECT_EQ(world.Find("Panel/Cancel"), nullptr);
    EXPECT_EQ(world.Find("Client"), &kept);
    EXPECT_EQ(canvas.Child(1), nullptr);
}

TEST(World, SceneChangeReplacesTheSceneAndKeepsKeptObjects) {
    Journal journal;
    double now = 0;
    World world;
    world.RegisterScene("One", [&](World& w) { w.CreateObject("OneThing").AddComponent<Recorder>(journal, "one"); });
    world.RegisterScene("Two", [&](World& w) { w.CreateObject("TwoThing").AddComponent<Recorder>(journal, "two"); });
    EXPECT_FALSE(world.LoadScene("Three"));
    ASSERT_TRUE(world.LoadScene("One"));
    // LoadScene only records the request; this carries it out without running a frame, so the
    // first scene has not had its Start yet.
    world.ApplyPendingChanges();
    world.KeepOnLoad(world.CreateObject("Client"));
    journal.clear();
    world.LoadScene("Two");
    RunFrame(world, now);
    EXPECT_EQ(world.ActiveScene(), "Two");
    EXPECT_EQ(world.Find("OneThing"), nullptr);
    EXPECT_NE(world.Find("TwoThing"), nullptr);
    EXPECT_NE(world.Find("Client"), nullptr);
    // The old scene gets its full first frame before the change, and is disabled and destroyed
    // before the new one wakes. The new scene's Start is left for the next frame.
    EXPECT_EQ(journal,
              (Journal{"one:Start", "one:Update", "one:OnDisable", "one:OnDestroy", "two:Awake", "two:OnEnable"}));
}

// KeepOnLoad is called while the builder is still running, before its scene is in place. The
// second load shows that the root really left the scene and did not go with it.
TEST(World, BuilderMayKeepARootItMakes) {
    World world;
    world.RegisterScene("Menu", [](World& w) { w.KeepOnLoad(w.CreateObject("Client")); });
    world.RegisterScene("Game", [](World& w) { w.CreateObject("Board"); });
    world.LoadScene("Menu");
    world.ApplyPendingChanges();
    world.LoadScene("Game");
    world.ApplyPendingChanges();
    EXPECT_NE(world.Find("Client"), nullptr);
    EXPECT_NE(world.Find("Board"), nullptr);
}

TEST(World, BackgroundLoadHoldsActivationUntilAllowed) {
    double now = 0;
    World world;
    world.RegisterScene("Menu", [](World& w) { w.CreateObject("MenuThing"); });
    world.RegisterScene("Game", [](World& w) { w.CreateObject("GameThing"); });
    world.LoadScene("Menu");
    world.ApplyPendingChanges();
    const auto loading = world.LoadSceneAsync("Game");
    ASSERT_NE(loading, nullptr);
    // Cleared before any frame runs, so that no frame can activate the scene first.
    loading->allowActivation = false;
    for (int i = 0; i < 5; ++i) RunFrame(world, now);
    // Progress stops at 0.9 however many frames pass; the last tenth stands for the activation,
    // which needs one more frame once it is allowed.
    EXPECT_FLOAT_EQ(loading->progress, 0.9f);
    EXPECT_FALSE(loading->isDone);
    EXPECT_EQ(world.ActiveScene(), "Menu");
    EXPECT_EQ(world.Find("GameThing"), nullptr);  // built, but not part of the world yet
    loading->allowActivation = true;
    RunFrame(world, now);
    EXPECT_TRUE(loading->isDone);
    EXPECT_FLOAT_EQ(loading->progress, 1.0f);
    EXPECT_EQ(world.ActiveScene(), "Game");
    EXPECT_EQ(world.Find("MenuThing"), nullptr);
    EXPECT_NE(world.Find("GameThing"), nullptr);
}

// The child is due for destruction twice, by its own request and as part of its parent's subtree,
// and the parent is requested twice. OnDisable and OnDestroy must still come once.
TEST(World, DestroyingAParentTakesTheSubtreeOnce) {
    Journal journal;
    double now = 0;
    World world;
    GameObject& parent = world.CreateObject("Parent");
    GameObject& child = parent.CreateChild("Child");
    child.AddComponent<Recorder>(journal, "child");
    world.Destroy(child);
    world.Destroy(parent);
    world.Destroy(parent);
    journal.clear();
    RunFrame(world, now);
    EXPECT_EQ(journal, (Journal{"child:Start", "child:Update", "child:OnDisable", "child:OnDestroy"}));
    EXPECT_EQ(world.Find("Parent"), nullptr);
}

// Scale applies first, then rotation, then translation: the child's (1, 0) doubles to (2, 0),
// turns by 90 degrees to (0, 2) and moves to (10, 2).
TEST(World, WorldTransformComposesParentAndChild) {
    World world;
    GameObject& parent = world.CreateObject("Parent");
    parent.transform.localPosition = {10, 0, 0};
    parent.transform.localRotationDegrees = 90;
    parent.transform.localScale = {2, 2};
    GameObject& child = parent.CreateChild("Child");
    child.transform.localPosition = {1, 0, 0};
    const Vector3 position = child.WorldPosition();
    EXPECT_NEAR(position.x, 10, 1e-5);
    EXPECT_NEAR(position.y, 2, 1e-5);
    // Setting a world position runs the steps backwards: (10, -4) less the parent's (10, 0) is (0,
    // -4), turned back by 90 degrees it is (-4, 0), and halved it is (-2, 0).
    child.SetWorldPosition({10, -4});
    EXPECT_NEAR(child.transform.localPosition.x, -2, 1e-5);
    EXPECT_NEAR(child.transform.localPosition.y, 0, 1e-5);
}

}  // namespace

namespace {

TEST(World, InstantiatesACloneOfAKeptAsideTemplate) {
    Journal journal;
    World world;
    GameObject& row = world.CreateObject("RowTemplate");
    // Must come before the components are added, or they would wake at once and the journal would
    // not stay empty.
    row.SetActive(false);  // the template itself never runs
    row.tag = "Row";
    row.transform.localPosition = {1, 2, 3};
    row.AddComponent<Recorder>(journal, "template");  // cannot be cloned: left out
    row.AddComponent<Counter>();
    row.CreateChild("Name").CreateChild("Text");
    GameObject& list = world.CreateObject("List");
    GameObject& copy = world.Instantiate(row, &list);
    EXPECT_TRUE(journal.empty());
    EXPECT_NE(&copy, &row);
    EXPECT_FALSE(copy.ActiveSelf());
    // The copy starts inactive like its template. Activating it runs the cloned Counter's Awake,
    // which registers Add; without that the message below would find no operation.
    copy.SetActive(true);
    EXPECT_EQ(copy.tag, "Row");
    EXPECT_EQ(copy.transform.localPosition, (Vector3{1, 2, 3}));
    EXPECT_NE(copy.FindChild("Name/Text"), nullptr);
    EXPECT_EQ(copy.Parent(), &list);
    ASSERT_NE(copy.GetComponent<Counter>(), nullptr);
    EXPECT_EQ(copy.GetComponent<Recorder>(), nullptr);
    // The clone keeps the template's name, so the path through List is what tells the two apart.
    world.SendMessage("List/RowTemplate", "Add", 4);  // the clone, found under its new parent
    EXPECT_EQ(copy.GetComponent<Counter>()->total, 4);
    EXPECT_EQ(row.GetComponent<Counter>()->total, 0);
}

}  // namespace
