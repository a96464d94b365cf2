// Meshes, lights, textures, films and the viewer's two eyes as the renderer draws them, read back
// off screen on a 200 x 100 screen.

#include <cmath>
#include <functional>

#include "platform/gl/EglContext.h"
#include "platform/gl/GlRenderTarget.h"
#include "platform/gl/GlRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextureSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/RenderFixture.h"

#include <epoxy/gl.h>

namespace Quenby::Platform {
namespace {

using namespace Testing;

class GlRendererTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The fixture's screen canvas stays empty; these tests draw the world.
        camera = &engine.ActiveScene().CreateRoot("Camera").AddComponent<Camera>();
    }
    MeshRenderer& Mesh(MeshKind kind, Vec3 position, Vec3 scale, Color color,
                       std::shared_ptr<Texture2D> texture = nullptr) {
        SceneObject& o = engine.ActiveScene().CreateRoot("Mesh");
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetLocalScale(scale);
        auto& renderer = o.AddComponent<MeshRenderer>();
        renderer.mesh = kind;
        renderer.material = std::make_shared<Material>();
        renderer.material->SetColor(Material::kMainColor, color);
        renderer.material->mainTexture = std::move(texture);
        return renderer;
    }
    Light& AddLight(LightType type, Vec3 position, Vec3 euler, float intensity, float range = 10) {
        SceneObject& o = engine.ActiveScene().CreateRoot("Light");
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles(euler);
        auto& light = o.AddComponent<Light>();
        light.type = type;
        light.intensity = intensity;
        light.range = range;
        return light;
    }
    // A world-space canvas of 10 x 10 units, one unit a centimetre, straight ahead at `distance`,
    // with a red dot in its middle (a reticle).
    void Reticle(float distance) {
        SceneObject& o = engine.ActiveScene().CreateRoot("Reticle");
        auto& c = o.AddComponent<Canvas>();
        c.renderMode = CanvasRenderMode::WorldSpace;
        c.Rect().SetRootSize({10, 10});
        o.GetTransform().SetPosition({0, 0, distance});
        o.GetTransform().SetLocalScale(Vec3::One() * 0.01f);
        AddElement(o, "Dot", {0, 0, 10, 10}).GetComponent<Image>()->color = {1, 0, 0, 1};
    }

    Camera* camera = nullptr;
};

TEST_F(GlRendererTest, AMeshIsDrawnWithItsMaterialColourInFrontOfTheCamera) {
    Mesh(MeshKind::Quad, {0, 0, 2}, {0.5f, 0.5f, 1}, {1, 0, 0, 1});
    Shoot();
    EXPECT_TRUE(Near(100, 50, kRed));
    EXPECT_TRUE(Near(10, 50, kBlack));
    // Behind the camera nothing is seen.
    engine.FindObject("Mesh")->GetTransform().SetPosition({0, 0, -2});
    Shoot();
    EXPECT_TRUE(Near(100, 50, kBlack));
}

// A scale under a turned parent stretches along the parent's axes: a square quad turned a quarter
// into a parent squashed along its z, and back, is a wide strip (a flat film's screen).
TEST_F(GlRendererTest, AScaleUnderATurnedParentShapesTheChild) {
    MeshRenderer& quad = Mesh(MeshKind::Quad, {0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1});
    SceneObject& picture = engine.ActiveScene().CreateRoot("Picture");
    picture.GetTransform().SetPosition({0, 0, 2});
    picture.GetTransform().SetLocalEulerAngles({90, 0, 0});
    picture.GetTransform().SetLocalScale({1, 1, 0.25f});
    quad.Object().SetParent(&picture, false);
    quad.GetTransform().SetLocalPosition({0, 0, 0});
    quad.GetTransform().SetLocalEulerAngles({-90, 0, 0});
    Shoot();
    // 2 m ahead, 1 m is some 43 pixels: the strip is that wide and a quarter of it high.
    EXPECT_TRUE(Near(100, 50, kRed));
    EXPECT_TRUE(Near(115, 50, kRed));
    EXPECT_TRUE(Near(100, 60, kBlack));
    EXPECT_TRUE(Near(100, 40, kBlack));
}

struct LightCase {
    const char* name;
    LightType type;
    Vec3 position;
    Vec3 euler;
    float intensity;
    int red;  // expected red channel of a red quad facing the camera
};

TEST_F(GlRendererTest, LightsShadeMeshesOverAnAmbientFloor) {
    const LightCase cases[] = {
        // Ambient 0.25 plus the light straight onto the quad.
        {"directional, half", LightType::Directional, {}, {0, 0, 0}, 0.5f, 191},
        {"directional, edge-on", LightType::Directional, {}, {0, 90, 0}, 1, 64},
        // A point light at 1 m of a 10 m range: (1 - 0.1)^2 = 0.81 of its intensity.
        {"point, near", LightType::Point, {0, 0, 1}, {}, 0.5f, 167},
        {"point, out of range", LightType::Point, {0, 0, 30}, {}, 1, 64},
    };
    Mesh(MeshKind::Quad, {0, 0, 2}, {1, 1, 1}, {1, 0, 0, 1});
    for (const auto& c : cases) {
        Light& light = AddLight(c.type, c.position, c.euler, c.intensity);
        Shoot();
        EXPECT_NEAR(At(100, 50).r, c.red, 4) << c.name;
        light.Object().Destroy();
        RunFrames(1);
    }
}

TEST_F(GlRendererTest, MipmappedTexturesAverageDetailSeenFromAfar) {
    auto checker = std::make_shared<Texture2D>(64, 64, TextureFormat::RGBA32, true);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checker->SetPixel(x, y, (x + y) % 2 ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 255});
    checker->Apply(true);
    // 64 texels over about 8 pixels.
    Mesh(MeshKind::Quad, {0, 0, 10}, {0.8f, 0.8f, 1}, Color::White(), checker);
    Shoot();
    for (int x = 98; x <= 102; ++x) EXPECT_NEAR(At(x, 50).g, 128, 30) << x;
}

TEST_F(GlRendererTest, TheFilmSphereShowsEachPartOfTheEquirectangularPictureWhereItBelongs) {
    // Four bands from left to right: behind-left, front-left, front-right, behind-right.
    const Color32 bands[4] = {{255, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    auto film = std::make_shared<Texture2D>(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) film->SetPixel(x, y, bands[x / 16]);
    film->Apply(false);
    Mesh(MeshKind::SphereInside, {}, Vec3::One() * 20, Color::White(), film);
    Shoot();
    EXPECT_TRUE(Near(60, 50, bands[1], 20));
    EXPECT_TRUE(Near(140, 50, bands[2], 20));
    // Turned right by 90 degrees: front-right on the left, behind-right on the right.
    camera->GetTransform().SetEulerAngles({0, 90, 0});
    Shoot();
    EXPECT_TRUE(Near(60, 50, bands[2], 20));
    EXPECT_TRUE(Near(140, 50, bands[3], 20));
}

// A picture whose every pixel tells where it is: red grows to the right, green upwards.
std::shared_ptr<Texture2D> WhereFilm() {
    auto film = std::make_shared<Texture2D>(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            film->SetPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 255, 255});
    film->Apply(false);
    return film;
}

// For each film sphere: where in the picture the screen's middle looks, the camera turned by
// `pitch` (down) and `yaw` (right); a negative place is black.
TEST_F(GlRendererTest, EachFilmSphereShowsThePartOfThePictureOfItsProjection) {
    struct LookCase {
        MeshKind mesh;
        float zoom;
        float pitch, yaw;
        float u, v;
    };
    const LookCase cases[] = {
        {MeshKind::SphereInside, 1, 0, 0, 0.5f, 0.5f},
        {MeshKind::SphereInside, 1, 0, 90, 0.75f, 0.5f},
        {MeshKind::SphereInside, 1, -45, 0, 0.5f, 0.75f},
        // 180°: the whole width over the half in front, black behind.
        {MeshKind::HalfSphereInside, 1, 0, 0, 0.5f, 0.5f},
        {MeshKind::HalfSphereInside, 1, 0, 45, 0.75f, 0.5f},
        {MeshKind::HalfSphereInside, 1, -45, 0, 0.5f, 0.75f},
        {MeshKind::HalfSphereInside, 1, 0, 120, -1, -1},
        {MeshKind::HalfSphereInside, 1, 0, -120, -1, -1},
        // Fisheye: the radius grows with the angle from ahead; a 200° film's rim is at 100°.
        {MeshKind::FisheyeInside, 1, 0, 0, 0.5f, 0.5f},
        {MeshKind::FisheyeInside, 1, 0, 45, 0.75f, 0.5f},
        {MeshKind::FisheyeInside, 1, -45, 0, 0.5f, 0.75f},
        {MeshKind::FisheyeInside, 1, 0, 95, -1, -1},
        {MeshKind::FisheyeInside, 180.0f / 200.0f, 0, 90, 0.95f, 0.5f},
        {MeshKind::FisheyeInside, 1, 0, 180, -1, -1},
        // Cubemap: the middles of the six tiles, and a point of the back face, turned in its tile.
        {MeshKind::CubemapInside, 1, 0, 0, 0.5f, 0.75f},
        {MeshKind::CubemapInside, 1, 0, -90, 1 / 6.0f, 0.75f},
        {MeshKind::CubemapInside, 1, 0, 90, 5 / 6.0f, 0.75f},
        {MeshKind::CubemapInside, 1, 89, 0, 1 / 6.0f, 0.25f},
        {MeshKind::CubemapInside, 1, 0, 180, 0.5f, 0.25f},
        {MeshKind::CubemapInside, 1, -89, 0, 5 / 6.0f, 0.25f},
        {MeshKind::CubemapInside, 1, -20, 180, (1 + (1 + 20 / 45.0f) / 2) / 3, 0.25f},
    };
    const auto film = WhereFilm();
    for (const LookCase& c : cases) {
        MeshRenderer& sphere = Mesh(c.mesh, {}, Vec3::One() * 20, Color::White(), film);
        sphere.material->pictureZoom = c.zoom;
        sphere.material->blackOutsidePicture = true;
        camera->GetTransform().SetEulerAngles({c.pitch, c.yaw, 0});
        Shoot();
        const Color32 seen = At(kWidth / 2, kHeight / 2);
        const std::string what = "mesh " + std::to_string(static_cast<int>(c.mesh)) + " pitch " +
                                 std::to_string(c.pitch) + " yaw " + std::to_string(c.yaw);
        if (c.u < 0) {
            EXPECT_TRUE(Near(kWidth / 2, kHeight / 2, kBlack)) << what;
        } else {
            EXPECT_NEAR(seen.r / 255.0, c.u, 0.03) << what;
            EXPECT_NEAR(seen.g / 255.0, c.v, 0.03) << what;
            EXPECT_EQ(seen.b, 255) << what;
        }
        sphere.Object().SetActive(false);
    }
}

// A film's stand-in: fills the framebuffer with one colour and counts its frames.
class SolidSource : public TextureSource {
public:
    int Width() const override { return 32; }
    int Height() const override { return 16; }
    bool RenderInto(unsigned framebuffer, int width, int height) override {
        ++frames;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }
    int frames = 0;
};

TEST_F(GlRendererTest, ATextureWithASourceShowsTheSourcesFrameDrawnOncePerFrame) {
    auto source = std::make_shared<SolidSource>();
    auto texture = std::make_shared<Texture2D>(1, 1);
    texture->SetPixel(0, 0, {255, 0, 0, 255});
    texture->Apply(false);
    texture->source = source;
    Mesh(MeshKind::Quad, {0, 0, 2}, {0.5f, 0.5f, 1}, Color::White(), texture);
    Shoot();
    EXPECT_TRUE(Near(100, 50, {0, 255, 0, 255}));
    EXPECT_EQ(source->frames, 1);
    capture->Capture();
    EXPECT_EQ(source->frames, 1);
    Shoot();
    EXPECT_EQ(source->frames, 2);
}

// The window's draw: a frame that would show the same picture draws nothing; every kind of
// change draws once.
TEST_F(GlRendererTest, TheWindowsDrawComesOnlyWhenThePictureChanges) {
    auto texture = std::make_shared<Texture2D>(1, 1);
    texture->SetPixel(0, 0, {255, 0, 0, 255});
    texture->Apply(false);
    MeshRenderer& mesh = Mesh(MeshKind::Quad, {0, 0, 2}, {0.5f, 0.5f, 1}, Color::White(), texture);
    Reticle(3);
    // A label, whose glyphs the check knows by their layout, place and colour.
    SceneObject& labelObject = AddElement(*engine.FindObject("Reticle"), "Label", {0, 0, 10, 5});
    labelObject.GetComponent<Image>()->color = {0, 0, 0, 0};
    Text& label = labelObject.AddComponent<Text>();
    label.text = "Hi";
    label.fontSize = 4;
    GlRenderer& renderer = capture->Renderer();
    GlRenderTarget target;
    auto draws = [&] {
        RunFrames(1);
        target.Bind(kWidth, kHeight);
        return renderer.RenderIfChanged(engine, target.Name(), kWidth, kHeight);
    };
    EXPECT_TRUE(draws()) << "the first picture";
    EXPECT_FALSE(draws()) << "nothing changed";
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a mesh moves",
         [&] {
             mesh.GetTransform().SetPosition({0.1f, 0, 2});
         }},
        {"a material's colour",
         [&] {
             mesh.material->SetColor(Material::kMainColor, {0, 1, 0, 1});
         }},
        {"a texture's pixels",
         [&] {
             texture->SetPixel(0, 0, {0, 0, 255, 255});
             texture->Apply(false);
         }},
        {"an interface element's colour",
         [&] {
             engine.FindObject("Dot")->GetComponent<Image>()->color = {0, 0, 1, 1};
         }},
        {"an element switched off", [&] { engine.FindObject("Dot")->SetActive(false); }},
        {"a label's text", [&] { label.text = "Ho"; }},
        {"a label's colour",
         [&] {
             label.color = {0, 1, 0, 1};
         }},
        {"a label moves",
         [&] {
             labelObject.GetComponent<RectTransform>()->Translate({1, 0});
         }},
        {"a label's canvas moves",
         [&] {
             engine.FindObject("Reticle")->GetTransform().SetPosition({0, 0.1f, 3});
         }},
        {"the camera turns",
         [&] {
             camera->GetTransform().SetEulerAngles({0, 5, 0});
         }},
        {"a label's size", [&] { label.fontSize = 5; }},
        {"a group fades", [&] { engine.FindObject("Reticle")->AddComponent<CanvasGroup>().alpha = 0.5f; }},
        {"an element comes",
         [&] {
             AddElement(*engine.FindObject("Reticle"), "Spot", {0, 0, 2, 2});
         }},
        {"an element's anchors",
         [&] {
             engine.FindObject("Spot")->GetComponent<RectTransform>()->anchorMax = Vec2{0.5f, 0.5f};
         }},
        {"an element's corners rounded", [&] { engine.FindObject("Spot")->GetComponent<Image>()->cornerRadius = 1; }},
        {"a thumbnail lands in an element",
         [&] {
             auto thumbnail = std::make_shared<Texture2D>(1, 1);
             thumbnail->SetPixel(0, 0, {255, 255, 0, 255});
             thumbnail->Apply(false);
             engine.FindObject("Spot")->GetComponent<Image>()->texture = thumbnail;
         }},
        {"a thumbnail's pixels arrive later",
         [&] {
             Texture2D& thumbnail = *engine.FindObject("Spot")->GetComponent<Image>()->texture;
             thumbnail.SetPixel(0, 0, {0, 255, 255, 255});
             thumbnail.Apply(false);
         }},
        {"an element's order among its siblings", [&] { engine.FindObject("Spot")->SetSiblingIndex(0); }},
        {"an element goes", [&] { engine.FindObject("Spot")->Destroy(); }},
        {"a mesh's texture replaced",
         [&] {
             auto other = std::make_shared<Texture2D>(1, 1);
             other->SetPixel(0, 0, {0, 255, 0, 255});
             other->Apply(false);
             mesh.material->mainTexture = other;
         }},
        {"a mesh switched off", [&] { mesh.SetEnabled(false); }},
        {"the camera's field of view", [&] { camera->fieldOfView = 50; }},
        {"the window lost its picture", [&] { renderer.ForgetShown(); }},
    };
    for (const Change& change : changes) {
        change.make();
        EXPECT_TRUE(draws()) << change.name;
        EXPECT_FALSE(draws()) << change.name << ", then nothing";
    }
    // A value given again is no change.
    label.text = "Ho";
    label.fontSize = 5;
    camera->fieldOfView = 50;
    mesh.GetTransform().SetPosition(mesh.GetTransform().Position());
    EXPECT_FALSE(draws()) << "the same values again";
    // A screenshot in between leaves the window's picture as it was.
    capture->Capture();
    EXPECT_FALSE(draws()) << "after a screenshot";
    // A headset's head moves between any two frames: it draws every one.
    engine.GetXRDevice().LoadDeviceByName(XRDevice::kCardboard);
    EXPECT_TRUE(draws());
    EXPECT_TRUE(draws());
}

TEST_F(GlRendererTest, TheViewerDrawsTwoMatchingDistortedEyesWithTheReticleInBoth) {
    Mesh(MeshKind::Quad, {0, 0, 5}, {20, 20, 1}, Color::White());
    Reticle(1);
    Shoot();
    // One camera: the reticle in the middle, the white wall up to the corners.
    EXPECT_TRUE(Near(100, 50, kRed));
    EXPECT_TRUE(Near(2, 2, kWhite));
    EXPECT_TRUE(Near(197, 97, kWhite));

    engine.GetXRDevice().LoadDeviceByName(XRDevice::kCardboard);
    Shoot();
    EXPECT_TRUE(Near(50, 50, kRed)) << "left eye";
    EXPECT_TRUE(Near(150, 50, kRed)) << "right eye";
    // The lens pass leaves the corners of each eye black, and draws the wall in between.
    for (auto [x, y] : {std::pair{1, 1}, {98, 98}, {101, 1}, {198, 98}})
        EXPECT_TRUE(Near(x, y, kBlack)) << x << "," << y;
    EXPECT_TRUE(Near(50, 80, kWhite));
    // The eyes are the same picture but for the 64 mm between them.
    long difference = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth / 2; ++x) difference += std::abs(At(x, y).r - At(x + kWidth / 2, y).r);
    EXPECT_LT(difference, kWidth / 2 * kHeight * 255 / 50) << "the eyes differ by more than 2%";
}

TEST_F(GlRendererTest, EachEyeSeesItsOwnScreenOfAStereoFilmAndASingleViewTheLeftOne) {
    Mesh(MeshKind::SphereInside, {}, Vec3::One() * 20, {1, 0, 0, 1}).eye = StereoEye::Left;
    Mesh(MeshKind::SphereInside, {}, Vec3::One() * 20, {0, 0, 1, 1}).eye = StereoEye::Right;
    Shoot();
    EXPECT_TRUE(Near(100, 50, kRed));
    engine.GetXRDevice().LoadDeviceByName(XRDevice::kCardboard);
    Shoot();
    EXPECT_TRUE(Near(50, 50, kRed));
    EXPECT_TRUE(Near(150, 50, kBlue));
}

TEST(LensDistortionTest, BarrelDistortionKeepsTheCentreAndTheEdgeMiddlesAndPushesCornersOut) {
    EglContext context;
    LensDistortion lens;
    const float aspect = 0.9f;
    Vec2 centre = lens.SourceOf({0, 0}, aspect);
    EXPECT_FLOAT_EQ(centre.x, 0);
    EXPECT_FLOAT_EQ(centre.y, 0);
    EXPECT_NEAR(lens.SourceOf({1, 0}, aspect).x, 1, 1e-5);
    EXPECT_GT(lens.SourceOf({1, 1}, aspect).x, 1);
    // Halfway out, the picture is pulled in towards the centre.
    EXPECT_LT(lens.SourceOf({0.5f, 0}, aspect).x, 0.5f);
    lens.SetCoefficients({0, 0});
    Vec2 flat = lens.SourceOf({0.7f, -0.3f}, aspect);
    EXPECT_FLOAT_EQ(flat.x, 0.7f);
    EXPECT_FLOAT_EQ(flat.y, -0.3f);
}

}  // namespace
}  // namespace Quenby::Platform
