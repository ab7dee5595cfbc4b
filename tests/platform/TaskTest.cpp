// Frame-stepped tasks: waits on each clock, awaited tasks, and ownership by the component.
#include "SteppedWorld.h"

#include "platform/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Platform;

namespace {

using Frames = SteppedWorld;

// Logs its own Update calls into the same list its tasks write to, so one comparison shows how the
// two interleave within a frame.
class Host : public Component {
public:
    std::vector<std::string> log;
    void Update() override { log.push_back("Update"); }
};

// Sets its flag when destroyed: shows that a coroutine frame's locals were released.
struct Witness {
    std::shared_ptr<bool> released;
    // Needs a non-null pointer. A copied Witness would set the flag as soon as the first copy
    // died, so Inner builds its one in place.
    ~Witness() { *released = true; }
};

// Calling this only creates the coroutine; the body up to the first wait runs inside StartTask,
// which is why a refused start leaves the log empty. The host is held by reference and must
// outlive the task.
Task Steps(Host& host) {
    host.log.push_back("begin");
    co_await NextFrame{};
    host.log.push_back("after one frame");
    co_await NextFrame{};
    host.log.push_back("after two frames");
}

TEST(Task, RunsToItsFirstWaitAtOnceAndResumesAfterUpdate) {
    Frames frames;
    Host& host = frames.world.CreateObject("Host").AddComponent<Host>();
    host.StartTask(Steps(host));
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin"}));
    // The first two frames run Update and then resume the task, which ends in the second, so the
    // third adds a lone Update.
    frames.Run(3);
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"begin", "Update", "after one frame", "Update", "after two frames", "Update"}));
    EXPECT_EQ(host.RunningTaskCount(), 0u);
}

// isDone stays a reference inside the coroutine frame, so the caller's flag must still exist when
// the wait ends.
Task WaitGame(bool& isDone, double seconds) {
    co_await WaitForSeconds{seconds};
    isDone = true;
}

Task WaitReal(bool& isDone, double seconds) {
    co_await WaitForSecondsRealtime{seconds};
    isDone = true;
}

TEST(Task, GameWaitsFollowTheScaledClockAndRealWaitsDoNot) {
    Frames frames;
    Host& host = frames.world.CreateObject("Host").AddComponent<Host>();
    bool game = false, real = false;
    frames.world.SetTimeScale(0.5);
    host.StartTask(WaitGame(game, 1.0));
    host.StartTask(WaitReal(real, 1.0));
    frames.Run(32);  // just over one real second: half a second of game time
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
    // 63 frames in all are just over two real seconds, which at scale 0.5 is just over one game
    // second.
    frames.Run(31);
    EXPECT_TRUE(game);
}

TEST(Task, ZeroSecondWaitStillGivesUpTheFrame) {
    Frames frames;
    Host& host = frames.world.CreateObject("Host").AddComponent<Host>();
    bool isDone = false;
    // Zero seconds have already passed when the wait begins, yet the task must suspend and finish
    // in a later frame, not inside StartTask.
    host.StartTask(WaitGame(isDone, 0.0));
    EXPECT_FALSE(isDone);
    frames.Run();
    EXPECT_TRUE(isDone);
}

Task WaitFlag(const bool& flag, int& resumedAt, const World& world) {
    // The lambda reaches the caller's bool through the reference parameter, so a change the test
    // makes between frames is seen at the next check.
    co_await WaitUntil{[&flag] { return flag; }};
    resumedAt = static_cast<int>(world.Time().frameCount);
}

TEST(Task, WaitUntilResumesInTheFrameItsConditionHolds) {
    Frames frames;
    Host& host = frames.world.CreateObject("Host").AddComponent<Host>();
    bool flag = false;
    int resumedAt = -1;
    host.StartTask(WaitFlag(flag, resumedAt, frames.world));
    frames.Run(4);
    EXPECT_EQ(resumedAt, -1);
    flag = true;
    frames.Run();
    // Frame numbers start at 0, so after four frames with the flag down the fifth is number 4. A
    // resume one frame late would still leave -1 here.
    EXPECT_EQ(resumedAt, 4);
}

// The pointer is taken by value so that it lives in the coroutine frame; moving it into witness
// ties the flag to the release of this frame's locals.
Task Inner(std::vector<std::string>& log, std::shared_ptr<bool> released) {
    Witness witness{std::move(released)};
    log.push_back("inner begins");
    co_await WaitForSeconds{0.1};
    log.push_back("inner ends");
}

Task Outer(std::vector<std::string>& log, std::shared_ptr<bool> released) {
    log.push_back("outer begins");
    // The awaited Task is a temporary kept in Outer's frame for as long as the wait lasts, so
    // ending Outer there ends Inner too.
    co_await Inner(log, std::move(released));
    log.push_back("outer resumes");
}

TEST(Task, AwaitingAnotherTaskRunsItAndResumesWhenItEnds) {
    Frames frames;
    Host& host = frames.world.CreateObject("Host").AddComponent<Host>();
    std::vector<std::string> log;
    host.StartTask(Outer(log, std::make_shared<bool>(false)));
    EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "inner begins"}));
    frames.Run(5);
    EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "inner begins", "inner ends", "outer resumes"}));
}

TEST(Task, DestroyingTheOwnerEndsItsTasksWhereTheyWait) {
    Frames frames;
    GameObject& object = frames.world.CreateObject("Host");
    Host& host = object.AddComponent<Host>();
    std::vector<std::string> log;
    auto released = std::make_shared<bool>(false);
    host.StartTask(Outer(log, released));
    frames.world.Destroy(object);
    // Five frames are enough for the same wait in the test above, so ten show that the task is
    // gone and not merely late.
    frames.Run(10);
    EXPECT_TRUE(*released);  // the inner task's locals went with it
    EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "inner begins"}));
}

// The stop arrives while this coroutine is itself running. A coroutine may only be destroyed while
// suspended, so its frame has to last until the second wait, and ranOn must stay false.
Task HideSelf(GameObject& self, bool& ranOn) {
    co_await NextFrame{};
    self.SetActive(false);
    co_await NextFrame{};
    ranOn = true;
}

TEST(Task, DeactivatingItsOwnObjectStopsTheTaskSafely) {
    Frames frames;
    GameObject& object = frames.world.CreateObject("Host");
    Host& host = object.AddComponent<Host>();
    bool ranOn = false;
    host.StartTask(HideSelf(object, ranOn));
    frames.Run(3);
    // Activating the object again shows that the task was ended, not paused: a paused one would
    // set ranOn within these three frames.
    object.SetActive(true);
    frames.Run(3);
    EXPECT_FALSE(ranOn);
    EXPECT_EQ(host.RunningTaskCount(), 0u);
}

// Waits once before throwing, so the exception rises from a resume during a frame and not from
// StartTask.
Task Fails() {
    co_await NextFrame{};
    throw std::runtime_error("broken");
}

Task CatchesInner(bool& caught) {
    try {
        // The inner task's exception is thrown again at this await, where an ordinary catch can
        // take it.
        co_await Fails();
    } catch (const std::runtime_error&) {
        caught = true;
    }
}

TEST(Task, AnExceptionEndsOnlyItsTaskAndReachesAnAwaitingTask) {
    Frames frames;
    Host& host = frames.world.CreateObject("Host").AddComponent<Host>();
    bool caught = false;
    host.StartTask(Fails());
    host.StartTask(CatchesInner(caught));
    // The first task fails with nobody awaiting it; the frame must still go on to the second task
    // and let no exception out to the test.
    frames.Run(2);
    EXPECT_TRUE(caught);
    EXPECT_EQ(host.RunningTaskCount(), 0u);
}

class Blinker : public Component {
public:
    int blinks = 0;
    void Awake() override {
        // The message argument must hold exactly an int, or any_cast throws. The returned Task is
        // what makes this a task operation.
        RegisterTaskOperation("Blink", [this](const std::any& times) { return Blink(std::any_cast<int>(times)); });
    }
    Task Blink(int times) {
        for (int i = 0; i < times; ++i) {
            ++blinks;
            co_await NextFrame{};
        }
    }
};

TEST(Task, MessageStartsATaskOperation) {
    Frames frames;
    Blinker& blinker = frames.world.CreateObject("Lamp").AddComponent<Blinker>();
    frames.world.SendMessage("Lamp", "Blink", 3);
    // Blink counts before each wait, so the third blink comes well within five frames, and the
    // spare ones show that it stops there.
    frames.Run(5);
    EXPECT_EQ(blinker.blinks, 3);
}

}  // namespace

namespace {

// The object must be inactive before StartTask is called; a task already running when its object
// is deactivated is the case tested further up.
TEST(Task, IsRefusedOnAnInactiveObject) {
    Frames frames;
    GameObject& object = frames.world.CreateObject("Host");
    Host& host = object.AddComponent<Host>();
    object.SetActive(false);
    host.StartTask(Steps(host));
    EXPECT_TRUE(host.log.empty());  // not even its first step ran
    EXPECT_EQ(host.RunningTaskCount(), 0u);
}

}  // namespace
