#include "platform/render/Camera.h"
#include "support/EngineFixture.h"

namespace Quenby::Platform {
namespace {

class CameraTest : public Testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LoadScene("s", [&](Scene& s) { camera = &s.CreateRoot("Main Camera").AddComponent<Camera>(); });
        camera->fieldOfView = 90;  // tan 45° = 1: the screen's top edge is as high as it is far
    }
    Camera* camera = nullptr;
};

TEST_F(CameraTest, ProjectsWorldPointsToScreenPixelsAndBack) {
    struct Case {
        Vec3 eulerDegrees;
        Vec3 world;
        Vec3 screen;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 10}, {540, 960, 10}},     {{0, 0, 0}, {0, 10, 10}, {540, 1920, 10}},  // top edge
        {{0, 0, 0}, {-5.625f, 0, 10}, {0, 960, 10}},  // left edge: aspect 1080 / 1920
        {{0, 90, 0}, {10, 0, 0}, {540, 960, 10}},     // turned right
        {{-90, 0, 0}, {0, 10, 0}, {540, 960, 10}},    // looking up
        {{0, 0, 0}, {0, 0, -10}, {540, 960, -10}},    // behind
    };
    for (const auto& c : cases) {
        camera->GetTransform().SetEulerAngles(c.eulerDegrees);
        Vec3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
        if (c.screen.z > 0) {
            Vec3 back = camera->ScreenToWorldPoint(s);
            EXPECT_NEAR(Distance(back, c.world), 0, 1e-3f);
        }
    }
}

TEST_F(CameraTest, RayThroughAScreenPointStartsAtTheCamera) {
    camera->GetTransform().SetPosition({1, 2, 3});
    Ray ray = camera->ScreenPointToRay({540, 1920});
    EXPECT_EQ(ray.origin, (Vec3{1, 2, 3}));
    EXPECT_NEAR(ray.direction.y, ray.direction.z, 1e-5f);  // 45° up
    EXPECT_NEAR(ray.direction.Length(), 1, 1e-5f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCamera) {
    SceneObject& second = engine.ActiveScene().CreateRoot("Other");
    Camera& other = second.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &other);
    second.SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, ThePictureIsDrawnFromTheEnabledCameraOfTheHighestDepth) {
    SceneObject& second = engine.ActiveScene().CreateRoot("360");
    Camera& film = second.AddComponent<Camera>();
    EXPECT_EQ(Camera::Drawn(), camera) << "the first among equals";
    film.depth = 1;
    EXPECT_EQ(Camera::Drawn(), &film);
    EXPECT_EQ(Camera::Main(), camera) << "the main camera stays the main one";
    second.SetActive(false);
    EXPECT_EQ(Camera::Drawn(), camera);
}

}  // namespace
}  // namespace Quenby::Platform
